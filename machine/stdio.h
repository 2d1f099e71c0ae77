#pragma once
#include <cstddef>

#include "machine/program.h"

// The C library's file streams and heap, as the program's machine gives them.
namespace machine {

struct Stream;

// Text mode ("r", "w", "rt", "wt") ends reading at a Ctrl-Z byte, reads CR LF
// as one line feed and writes each line feed as CR LF; binary mode ("rb",
// "wb") passes bytes as they are. Results are the C library's.
Stream* fopen(Machine& machine, const char* path, const char* mode);  // null on failure
int fclose(Machine& machine, Stream* stream);  // 0, or -1 when the data could not all be written
size_t fread(Machine& machine, void* buffer, size_t size, size_t count, Stream* stream);
size_t fwrite(Machine& machine, const void* buffer, size_t size, size_t count, Stream* stream);
char* fgets(Machine& machine, char* buffer, int size, Stream* stream);
long filelength(Machine& machine, Stream* stream);  // the file's size in bytes, or -1

// The program's heap, bounded as a DOS program's is: null when exhausted.
void* malloc(Machine& machine, size_t bytes);
void* calloc(Machine& machine, size_t count, size_t bytes);
void free(Machine& machine, void* p);

}  // namespace machine
