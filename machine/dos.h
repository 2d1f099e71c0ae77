#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/program.h"

// DOS services: drives, directories, search, file handles, memory blocks and
// the time of day. Paths are DOS paths. Functions give 1 or a handle on
// success and 0 or -1 on failure; dos_last_error then tells the DOS error.
namespace machine {

// DOS error codes that the services give (dos_last_error).
constexpr int k_err_none = 0;
constexpr int k_err_invalid_function = 1;
constexpr int k_err_file_not_found = 2;
constexpr int k_err_path_not_found = 3;
constexpr int k_err_too_many_files = 4;
constexpr int k_err_access_denied = 5;
constexpr int k_err_invalid_handle = 6;
constexpr int k_err_insufficient_memory = 8;
constexpr int k_err_invalid_drive = 15;
constexpr int k_err_no_more_files = 18;
constexpr int k_err_write_protect = 19;
constexpr int k_err_not_ready = 21;
constexpr int k_err_disk_full = 39;

// Directory entry attributes.
constexpr int k_attr_read_only = 0x01;
constexpr int k_attr_hidden = 0x02;
constexpr int k_attr_system = 0x04;
constexpr int k_attr_volume = 0x08;
constexpr int k_attr_directory = 0x10;
constexpr int k_attr_archive = 0x20;

// Open modes of function 3Dh.
constexpr int k_open_read = 0;
constexpr int k_open_write = 1;
constexpr int k_open_read_write = 2;

// Seek origins of function 42h.
constexpr int k_seek_set = 0;
constexpr int k_seek_cur = 1;
constexpr int k_seek_end = 2;

// Function 36h's answer. Free bytes = avail_clusters * sectors_per_cluster * bytes_per_sector.
struct DiskFree {
    uint16_t avail_clusters = 0;
    uint16_t sectors_per_cluster = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};

// The disk transfer area of a directory search, byte for byte: DOS keeps the
// state of the search in its first 21 bytes, then the entry found.
struct __attribute__((packed)) FindData {
    uint8_t search_state[21] = {};
    uint8_t attrib = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
    char name[13] = {};  // 8.3, upper case, with its dot
};
static_assert(sizeof(FindData) == 43);

int dos_default_drive(Machine& machine);                         // 19h: 0 = A
int dos_select_drive(Machine& machine, int drive);              // 0Eh: gives the number of drives
int dos_current_directory(Machine& machine, int drive, char out[64]);  // 47h: 0 = default, 1 = A; no drive, no leading backslash
int dos_change_directory(Machine& machine, const char* path);   // 3Bh
int dos_make_directory(Machine& machine, const char* path);     // 39h
int dos_free_space(Machine& machine, int drive, DiskFree& out); // 36h: 0 = default, 1 = A

int dos_find_first(Machine& machine, const char* pattern, int attrib, FindData& dta);  // 4Eh
int dos_find_next(Machine& machine, FindData& dta);                                    // 4Fh

int dos_create(Machine& machine, const char* path, int attrib);  // 3Ch: a handle or -1
int dos_open(Machine& machine, const char* path, int mode);      // 3Dh: a handle or -1
int dos_close(Machine& machine, int handle);                     // 3Eh
long dos_read(Machine& machine, int handle, void* buffer, long bytes);         // 3Fh: bytes read or -1
long dos_write(Machine& machine, int handle, const void* buffer, long bytes);  // 40h: bytes written (short on a full disk) or -1
long dos_seek(Machine& machine, int handle, long offset, int origin);          // 42h: new position or -1
int dos_delete_file(Machine& machine, const char* path);                       // 41h
int dos_rename_file(Machine& machine, const char* from, const char* to);       // 56h
int dos_get_attributes(Machine& machine, const char* path, int& attrib);       // 43h
// 60h: the full path of the file a path names ("C:\SUB\FILE.TXT") into out
// (DOS gives 128 bytes).
int dos_true_name(Machine& machine, const char* path, char* out, size_t out_bytes);
int dos_last_error(Machine& machine);

long dos_time_of_day_seconds(Machine& machine);  // 2Ch: seconds since midnight

// DOS memory blocks in paragraphs of 16 bytes: a segment, or 0 when there is
// no room (48h); 1 or 0 (49h).
uint16_t dos_allocate_memory(Machine& machine, uint16_t paragraphs);
int dos_free_memory(Machine& machine, uint16_t segment);

}  // namespace machine
