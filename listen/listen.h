#pragma once
#include <cstdint>

#include "driver/driver.h"
#include "machine/console.h"
#include "machine/far_ptr.h"
#include "machine/machine.h"

namespace listen {

// The listen utility: its one state record and every operation, grouped by
// the source file that holds them.

// ---------------------------------------------------------------------------
// The screen colours listen draws in.
using machine::k_black;
using machine::k_cyan;
using machine::k_light_cyan;
using machine::k_light_green;
using machine::k_light_grey;
using machine::k_light_red;
using machine::k_white;
using machine::k_yellow;

// Status codes of show_status.
constexpr int k_code_blank = 0;
constexpr int k_code_no_directory = 1;
constexpr int k_code_no_files = 2;
constexpr int k_code_cannot_open = 3;
constexpr int k_code_no_memory = 4;
constexpr int k_code_wait = 5;
constexpr int k_code_not_ready = 10;
constexpr int k_code_read_error = 11;

// Sizes of the text buffers.
constexpr int k_dir_bytes = 82;      // current_dir: at most 81 characters
constexpr int k_startup_dir_bytes = 80;
constexpr int k_name_bytes = 13;     // 8.3 name and its terminator
constexpr int k_listen_path_bytes = k_dir_bytes + k_name_bytes;  // current_dir followed by a name
constexpr int k_list_rows = 10;
constexpr int k_first_list_row = 8;  // screen row of list row 0

// One listed sound file. Made and freed on the program's heap.
struct SoundEntry {
    char name[k_name_bytes];
    uint8_t type_flags;
    int32_t size;
    uint16_t rate;
    uint8_t playing;
    SoundEntry* prev;
    SoundEntry* next;
};

struct Listen {
    explicit Listen(machine::Machine& m) : machine(m) {}
    Listen(const Listen&) = delete;
    Listen& operator=(const Listen&) = delete;

    machine::Machine& machine;

    // Start-up, main loop and shutdown.
    machine::FarPtr driver_status{};  // the driver's DriverStatus block
    int16_t quit_requested = 0;
    int16_t last_key = 0;
    int16_t user_volume = 0;
    int16_t critical_error = 0;
    int16_t current_drive = 0;   // 1 = A:
    int16_t previous_drive = 0;
    char current_dir[k_dir_bytes] = {};
    char startup_dir[k_startup_dir_bytes] = {};
    int16_t startup_drive = 0;   // 1 = A:
    int startup_video_mode = 3;
    machine::FarPtr saved_ctrl_c{};          // interrupt 23h
    machine::FarPtr saved_ctrl_break{};      // interrupt 1Bh
    machine::FarPtr saved_critical_error{};  // interrupt 24h
    machine::FarPtr quit_handler{};          // where our handlers sit
    machine::FarPtr critical_error_handler{};

    // Catalogue.
    SoundEntry* list_head = nullptr;
    int16_t file_count = 0;
    int32_t total_bytes = 0;
    int16_t info_view = 0;
    int16_t error_shown = 0;

    // List window.
    SoundEntry* window_top = nullptr;
    int16_t selected_row = 0;

    // Playback.
    machine::FarPtr loaded_sound{};  // the file image (its SoundHeader first); null when none
    SoundEntry* loaded_entry = nullptr;
    SoundEntry* playing_entry = nullptr;
    int16_t stereo_active = 0;
    uint16_t programmed_rate = 0;
    int16_t loop_count = driver::k_repeat_once;

    driver::DriverStatus status() const { return driver::DriverStatus(machine, driver_status); }
};

// ---------------------------------------------------------------------------
// startup.cpp: the program's run, its handlers and the drive and path helpers.

// Start-up, main loop and shutdown; never returns (ends through quit_program).
// directory: the command line's first argument, null when there is none.
[[noreturn]] void run_listen(Listen& l, const char* directory);
void start_up(Listen& l, const char* directory);
void main_loop(Listen& l);
[[noreturn]] void shut_down(Listen& l);
// Puts back interrupts 23h and 1Bh and ends the program.
[[noreturn]] void quit_program(Listen& l, int exit_code);
// The handlers behind interrupts 23h/1Bh and 24h.
void on_quit_interrupt(Listen& l, machine::Regs& regs);
void on_critical_error(Listen& l, machine::Regs& regs);
int select_drive(Listen& l, const char* path);
void normalize_path(char* text);
// The current directory of the current DOS drive (function 47h) with its
// drive letter, colon and backslash in front, cut to out_bytes.
void read_current_directory(Listen& l, char* out, size_t out_bytes);
// Adds a trailing backslash when there is none and the k_dir_bytes buffer
// has room for it.
void append_backslash(char* dir);

// screen_text.cpp: positioned text and the fixed screen.
void put_text(Listen& l, int col, int row, int color, int background, const char* text);
void show_directory(Listen& l, const char* dir);
void show_volume(Listen& l);
void draw_fixed_text(Listen& l);

// status_line.cpp
// Writes a status code's message; name is used by code 3 only. Gives the code.
int show_status(Listen& l, int code, const char* name = nullptr);

// catalogue.cpp
SoundEntry* allocate_entry(Listen& l);  // null when the heap is exhausted
SoundEntry* scan_directory(Listen& l, const char* dir);
int read_header_info(Listen& l, const char* path, SoundEntry* entry);
bool names_after(const SoundEntry* first, const SoundEntry* second);
SoundEntry* sort_catalogue(SoundEntry* head);
SoundEntry* prune_empty_entries(Listen& l, SoundEntry* head);
void free_catalogue(Listen& l, SoundEntry* head);
// The part of a path after its last backslash or colon.
const char* file_name_of(const char* path);

// list_window.cpp
void draw_list_frame(Listen& l);
void draw_top_edge(Listen& l, int closed);
void draw_bottom_edge(Listen& l, int closed);
void clear_list_rows(Listen& l);
void draw_window(Listen& l, SoundEntry* top);
void draw_entry_line(Listen& l, const SoundEntry* entry, int row, int highlighted);
void highlight_row(Listen& l, SoundEntry* top, int row);
void unhighlight_row(Listen& l, SoundEntry* top, int row);
void move_home(Listen& l);
void move_end(Listen& l);
SoundEntry* move_up(Listen& l, SoundEntry* top, int row);
SoundEntry* move_down(Listen& l, SoundEntry* top, int row);
SoundEntry* page_up(Listen& l, SoundEntry* top);
SoundEntry* page_down(Listen& l, SoundEntry* top);

// playback.cpp
void play_selected(Listen& l, SoundEntry* top);
machine::FarPtr load_sound(Listen& l, const char* path);  // null after reporting the error
int start_sound(Listen& l, int voice, machine::FarPtr image);
int rate_to_timer(Listen& l, uint16_t rate_hz);  // -1 outside 1000..44100
void stop_sound(Listen& l);
void update_playing_marker(Listen& l, int on);

// keys.cpp
void handle_key(Listen& l);

// path_entry.cpp
// out holds at least k_dir_bytes.
int read_path(Listen& l, int col, int row, char* out);

}  // namespace listen
