#pragma once
#include <cstdint>

#include "machine/machine.h"

namespace install {

// The installer: its one state record and every operation, grouped by the
// source file that holds them.

// ---------------------------------------------------------------------------
// Sizes and fixed values.
constexpr int k_reply_bytes = 256;          // every typed reply: at most 254 characters, as DOS takes them
constexpr int k_install_path_bytes = 256;  // dest_path and every path built from it
constexpr int k_copy_buffer_bytes = 16386;  // not 16,384: what the copies have always used
constexpr int k_file_list_bytes = 16386;
constexpr int k_list_piece_chars = 254;     // a longer INSTALL.DAT line is split here
constexpr long k_startup_file_max_bytes = 65512;  // the largest buffer a start-up file may get
constexpr int k_driver_options_chars = 27;
constexpr const char* k_driver_options_template = "LPTN IRQN VOICESN   PITCH  ";
constexpr const char* k_default_destination = "C:\\QUAVOX";
constexpr const char* k_pitch_on = "PITCH";
constexpr const char* k_pitch_off = "NO PITCH";
// What the full system needs on the destination disk. The messages say
// "730 Kbytes", but the test has always been against 730,000 bytes.
constexpr int64_t k_full_system_bytes = 730000;

// Processor classes, as the probe names them.
constexpr int16_t k_cpu_8088 = 8088;
constexpr int16_t k_cpu_286 = 286;
constexpr int16_t k_cpu_386 = 386;

// Load methods.
constexpr int16_t k_load_config_sys = 1;
constexpr int16_t k_load_autoexec_bat = 2;
constexpr int16_t k_load_batch_file = 3;

// Drive numbers from 0 = A:; from C: on a destination is a hard disk.
constexpr int16_t k_first_hard_disk = 2;

// The driver options.
struct InstallOptions {
    int16_t port = 1;  // 1 to 3 for LPT1 to LPT3
    int16_t irq = 7;   // 7 or 5
    int16_t voices = 4;
    const char* pitch = k_pitch_on;  // k_pitch_on or k_pitch_off, the texts themselves
};

// The state every part of the installer shares.
struct InstallState {
    InstallState() = default;
    // dest_dir points into dest_path: a copy would point into the original.
    InstallState(const InstallState&) = delete;
    InstallState& operator=(const InstallState&) = delete;

    int16_t start_drive = 0;  // 0 = A:
    int16_t cpu_class = 0;    // 8088, 286 or 386
    char dest_path[k_install_path_bytes] = {};
    int16_t dest_drive = 0;   // first character of dest_path minus 'A'; may be negative
    // The rest of dest_path behind its drive and colon: a view, not a copy,
    // so that trimming dest_path trims it too.
    char* dest_dir = dest_path + 2;
    char* copy_buffer = nullptr;  // k_copy_buffer_bytes, from the program's heap
    InstallOptions options;
    // k_driver_options_chars of text (ending in CR LF), then a terminator
    // that is never written to a file.
    char driver_options[k_driver_options_chars + 1] = "LPTN IRQN VOICESN   PITCH  ";
};

// A start-up file or QVOX.BAT written whole beside the file it replaces,
// waiting for the run to succeed: only then does it take that file's place,
// so that a run that fails leaves the old file as it was.
struct StagedFile {
    int16_t active = 0;
    int16_t existed = 0;  // the file was there before the run: only then is it "left as it was"
    char path[k_install_path_bytes] = {};    // as the user is told it ("C:\CONFIG.SYS")
    char target[k_install_path_bytes] = {};  // the file it names (a link's target)
    char temp[k_install_path_bytes] = {};
    machine::Stream* writing = nullptr;  // while the temporary file is written
    int16_t placing = 0;  // while it takes the old file's place
};

// The copy under way, so that a Ctrl-C in the middle of it removes the part
// that was written rather than leave a file that looks installed.
struct CopyUnderWay {
    int16_t active = 0;
    int source = -1;
    int dest = -1;
    char dest_path[k_install_path_bytes] = {};
};

// While a file is staged or a copy is under way, Ctrl-C puts things right
// first, then goes on to the handler it replaced.
struct BreakGuard {
    int16_t hooked = 0;
    int16_t handler_made = 0;  // once, at the first hook
    machine::FarPtr saved_break{};
    machine::FarPtr handler{};
};

struct Install {
    explicit Install(machine::Machine& m) : machine(m) {}
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    machine::Machine& machine;
    InstallState state;

    // The flow's own.
    char reply[k_reply_bytes] = {};  // the destination prompt's reply
    int16_t load_method = 0;
    // Set when the driver set-up could not write its file or copy a driver
    // file: the run then cannot be called complete.
    int16_t setup_failed = 0;
    StagedFile staged;
    CopyUnderWay copying;
    BreakGuard guard;
    // What the temporary critical-error handler of test_drive stores: the
    // error type and drive with bit 15 set, so that it is never 0 once set.
    uint16_t drive_error = 0;

    // The distribution copy's: the kept lines of INSTALL.DAT, each with its
    // terminator, while the copy runs.
    char* file_list = nullptr;
    uint16_t entry_count = 0;
};

inline bool is_hard_disk_destination(const Install& in) { return in.state.dest_drive >= k_first_hard_disk; }

// Characters as the installer compares them: ASCII letters only, as the
// start-up files and typed replies are read byte by byte.
inline char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// ---------------------------------------------------------------------------
// flow.cpp: the run from start to end. Gives the exit code; fatal failures
// end the program through machine::exit_program.
int run_install(Install& in);
// A fatal failure: a staged start-up file is dropped (saying so), then the
// program ends with exit code 1.
[[noreturn]] void fail_install(Install& in);
// The hard-disk refusal: 1 when the program must not go on.
int refuse_hard_disk_start(Install& in);
void show_introduction(Install& in);
void explain_driver(Install& in);
void choose_method(Install& in);
void run_driver_setup(Install& in);
void install_full_system(Install& in);
// 1 when the destination drive has room for the full system.
int enough_space_for_full_system(Install& in);
void show_closing_notes(Install& in);

// destination.cpp: the destination prompt and its loop.
void choose_destination(Install& in);
// Reads the destination reply into in.reply; gives 1 when the loop ends.
int try_destination(Install& in);
// Sets dest_drive and dest_dir from path (which must be dest_path, as
// dest_dir is a view of it); 0 when its second character is not a colon.
int split_destination(Install& in, char* path);
// Enters dest_dir, making it when needed; 0 when it cannot be made.
int enter_destination_directory(Install& in);
// Waits until the clock shows seconds more than it does now.
void pause_seconds(Install& in, long seconds);

// test_drive.cpp: 0 when the drive (0 = A:) is usable, which makes it the
// default drive; non-zero when it is not.
int test_drive(Install& in, int drive);
// The same handler for a look at a disk that must not ask the user: a disk
// error makes the call fail, and drive_error tells of it.
struct QuietDiskErrors {
    machine::FarPtr saved{};
    machine::FarPtr handler{};
};
QuietDiskErrors quiet_disk_errors(Install& in);
void end_quiet_disk_errors(Install& in, const QuietDiskErrors& q);

// ---------------------------------------------------------------------------
// options_text.cpp
void fill_driver_options(Install& in);

// probe.cpp: processor class, printer ports, the recommended options and
// the warnings about chosen ones.
int16_t probe_cpu_class(Install& in);
int port_present(Install& in, int n);
void recommend_options(Install& in);
void warn_options(Install& in);

// ---------------------------------------------------------------------------
// option_dialogue.cpp
void option_dialogue(Install& in);
void show_options(Install& in);
int choose_proceed(Install& in);
void choose_port(Install& in);
void choose_irq(Install& in);
void choose_voices(Install& in);
void choose_pitch(Install& in);
int choose_load_method(Install& in);

// console_input.cpp: the console routines every part uses.
void clear_screen(Install& in);
// One typed line into buffer (k_reply_bytes): DOS's line input takes 254
// characters and refuses the rest of the line.
void read_reply(Install& in, char* buffer);
// The reply's one digit as a number; -1 unless exactly one character is left.
int read_menu_choice(Install& in);
int ask_yes_no(Install& in);  // 1 for y, 0 for n
void normalize_reply(char* text);
void flush_keyboard(Install& in);
void wait_for_enter(Install& in, const char* label);
// Position of the first case-insensitive match of an upper-case keyword in
// the first n characters of text; -1 when there is none.
int find_keyword(const char* keyword, const char* text, int n);

// ---------------------------------------------------------------------------
// distribution_copy.cpp: INSTALL.DAT read into file_list, then every entry
// copied, with a prompt for each diskette label.
void copy_distribution(Install& in);
void read_install_list(Install& in);

// file_copy.cpp
// Copies name from the start drive into dest_dir (creating its directory).
// 1 when the file was copied whole; 0 after its message.
int copy_file(Install& in, const char* name, const char* dest_dir);
// The directory part of path into out (k_install_path_bytes): "\" for a name at the root.
void directory_part(const char* path, char* out);
// 0 when a listed name would lead out of the destination directory: a ".."
// part or a drive letter.
int name_stays_inside(const char* name);

// driver_setup.cpp: each begins with option_dialogue.
// config 1: C:\CONFIG.SYS and QUAVOX.SYS; config 0: C:\AUTOEXEC.BAT and QUAVOX.COM.
void edit_startup_file(Install& in, int config);
void write_batch_file(Install& in);
// Where write_batch_file puts QVOX.BAT for the destination chosen.
constexpr int k_batch_name_bytes = k_install_path_bytes + 16;
void batch_file_name(const Install& in, char* out, size_t out_bytes);

// startup_edit.cpp: a start-up file's content is kept in a DOS memory block
// of its own, read and written by far access: the program's heap shares one
// 64 KB segment with its data and stack and cannot hold the largest file.
struct FarText {
    machine::Machine* machine = nullptr;
    uint16_t segment = 0;
    long size = 0;
};
// Where byte at lies: the segment moves on, so that any of 65,520 bytes is reached.
inline machine::FarPtr far_text_at(const FarText& text, long at) {
    return machine::FarPtr{uint16_t(text.segment + at / 16), uint16_t(at % 16)};
}
char far_text_byte(const FarText& text, long at);
// The line of an earlier installation that the new load line replaces. 1 with
// its span [*start, *end) (the line and the line ends after it); 0 when every
// line stays.
int find_removable_line(const FarText& text, int config, long* start, long* end);

// file_replace.cpp: a file written whole or not at all. The new content is
// staged in a temporary file beside the file it replaces (a link's target,
// when the name is a link); place_staged_file puts it in that file's place
// once the run has succeeded, drop_staged_file removes it after a failure.
// A piece is near bytes, or, when bytes is null, a span of far text.
struct FilePiece {
    const char* bytes;
    long size;
    const FarText* far = nullptr;
    long far_start = 0;
};
constexpr int k_replace_done = 0;
constexpr int k_replace_cannot_open = 1;   // the file cannot be written at all
constexpr int k_replace_cannot_write = 2;  // the new content could not be written whole
// text_mode 1 writes each line feed as CR LF, as the C library's text mode does.
int stage_file(Install& in, const char* path, int text_mode, const FilePiece* pieces, int count);
// 1 when the staged file took its place (or none was staged); 0 when it could
// not, which leaves the old file as it was.
int place_staged_file(Install& in);
// Removes the staged file and says in one line that the old one stays
// (nothing when there was no old one).
void drop_staged_file(Install& in);
// A run cut short between the two renames of a replacement (a kill, a power
// cut) leaves the old file set aside as NAME.QV~ and no NAME: it is put back,
// saying so in one line. 1 when path's place is clear of such a file; 0 when
// one waits there and could not be put back.
int put_back_set_aside_file(Install& in, const char* path);
// The start-up files on C:, before the run does anything else.
void put_back_set_aside_startup_files(Install& in);

// break_guard.cpp: Ctrl-C hooked while a staged file or a copy needs
// putting right; call after either changes.
void guard_break(Install& in);

}  // namespace install
