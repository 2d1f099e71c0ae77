// Placeholder streams until the DOS file system lands: nothing opens.
#include "pc/stdio.h"

#include "pc/dos.h"

namespace pc {

struct Stream {};

Stdio::Stdio(Dos& dos) : dos_(dos) {}
Stdio::~Stdio() = default;
Stream* Stdio::fopen(const char*, const char*) { return nullptr; }
int Stdio::fclose(Stream*) { return k_eof; }
size_t Stdio::fread(void*, size_t, size_t, Stream*) { return 0; }
size_t Stdio::fwrite(const void*, size_t, size_t, Stream*) { return 0; }
int Stdio::fgetc(Stream*) { return k_eof; }
int Stdio::fputc(int, Stream*) { return k_eof; }
char* Stdio::fgets(char*, int, Stream*) { return nullptr; }
int Stdio::fputs(const char*, Stream*) { return k_eof; }
int Stdio::fprintf(Stream*, const char*, ...) { return -1; }
int Stdio::fflush(Stream*) { return k_eof; }
int Stdio::fseek(Stream*, long, int) { return -1; }
long Stdio::ftell(Stream*) { return -1; }
int Stdio::feof(Stream*) { return 1; }
int Stdio::ferror(Stream*) { return 1; }
long Stdio::filelength(Stream*) { return -1; }
void Stdio::close_all() { streams_.clear(); }

}  // namespace pc
