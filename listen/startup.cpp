/*
 * Runs the program from start to exit: start_up finds the driver, hooks the interrupt vectors,
 * settles the directory and draws the screen, main_loop handles keys until Esc or a break, and
 * shut_down puts the machine back. The interrupt handlers receive the Listen object as context and
 * leave flags in it for ordinary code to test later. Once the vectors are hooked, they must be
 * restored before an exit, since they point at handlers that go away with the program.
 */
#include <cctype>
#include <cstdio>
#include <cstring>

#include "listen/listen.h"
#include "machine/keys.h"

namespace listen {

namespace {

constexpr int k_ctrl_c_vector = 0x23;
constexpr int k_ctrl_break_vector = 0x1B;
constexpr int k_critical_error_vector = 0x24;
constexpr int k_text_mode = 3;
constexpr uint8_t k_critical_abort = 2;  // the answer in AL that ends the program
constexpr size_t k_max_dir_chars = k_dir_bytes - 1;

constexpr const char* k_not_ready_message = "\n\nERROR - Disk drive not ready\n";
constexpr const char* k_illegal_path_message = "\n\nERROR - Illegal directory path specified!\n";

void quit_interrupt(void* context, machine::Regs& regs) { on_quit_interrupt(*static_cast<Listen*>(context), regs); }
void critical_error_interrupt(void* context, machine::Regs& regs) {
    on_critical_error(*static_cast<Listen*>(context), regs);
}

// One handler serves both vectors. Interrupts stay off from the first save to the last set, so no
// hardware interrupt finds only one of them changed.
void hook_break_vectors(Listen& l) {
    l.quit_handler = machine::add_handler(l.machine, quit_interrupt, &l);
    machine::disable_interrupts(l.machine);
    l.saved_ctrl_c = machine::get_vector(l.machine, k_ctrl_c_vector);
    l.saved_ctrl_break = machine::get_vector(l.machine, k_ctrl_break_vector);
    machine::set_vector(l.machine, k_ctrl_c_vector, l.quit_handler);
    machine::set_vector(l.machine, k_ctrl_break_vector, l.quit_handler);
    machine::enable_interrupts(l.machine);
}

void hook_critical_error(Listen& l) {
    l.critical_error_handler = machine::add_handler(l.machine, critical_error_interrupt, &l);
    machine::disable_interrupts(l.machine);
    l.saved_critical_error = machine::get_vector(l.machine, k_critical_error_vector);
    machine::set_vector(l.machine, k_critical_error_vector, l.critical_error_handler);
    machine::enable_interrupts(l.machine);
}

void restore_break_vectors(Listen& l) {
    machine::disable_interrupts(l.machine);
    machine::set_vector(l.machine, k_ctrl_c_vector, l.saved_ctrl_c);
    machine::set_vector(l.machine, k_ctrl_break_vector, l.saved_ctrl_break);
    machine::enable_interrupts(l.machine);
}

void unhook_critical_error(Listen& l) {
    machine::disable_interrupts(l.machine);
    machine::set_vector(l.machine, k_critical_error_vector, l.saved_critical_error);
    machine::enable_interrupts(l.machine);
}

[[noreturn]] void refuse_directory(Listen& l, const char* message) {
    machine::console_write(l.machine, message);
    // Needed here because quit_program restores only the break vectors.
    unhook_critical_error(l);
    quit_program(l, 1);
}

// Makes the directory argument current and takes its full path, or ends the
// program with exit code 1.
void enter_argument_directory(Listen& l, const char* arg) {
    size_t n = std::strlen(arg);
    if (n > k_max_dir_chars) refuse_directory(l, k_illegal_path_message);
    std::memcpy(l.current_dir, arg, n + 1);
    normalize_path(l.current_dir);
    // In DOS, changing directory leaves the default drive alone, so the drive is selected first;
    // the read-back at the end asks for the default drive.
    select_drive(l, l.current_dir);
    if (!machine::dos_change_directory(l.machine, l.current_dir)) {
        // A disk error during the change runs on_critical_error, which sets this flag and lets the
        // call fail. That tells a drive that is not ready from a bad path.
        if (l.critical_error) {
            // The drive fields count from 1 and DOS counts from 0: C is 3 here and 2 there.
            machine::dos_select_drive(l.machine, l.startup_drive - 1);
            refuse_directory(l, k_not_ready_message);
        }
        refuse_directory(l, k_illegal_path_message);
    }
    read_current_directory(l, l.current_dir, k_startup_dir_bytes);
}

}  // namespace

// Returns to the interrupted code after setting the flag, so clean-up happens in shut_down and not
// inside an interrupt.
void on_quit_interrupt(Listen& l, machine::Regs&) { l.quit_requested = 1; }

void read_current_directory(Listen& l, char* out, size_t out_bytes) {
    char path[64] = {};
    int drive = machine::dos_default_drive(l.machine);
    // DOS gives the path without drive or leading backslash, so an empty one stands for the root:
    // drive 2 gives "C:\".
    if (!machine::dos_current_directory(l.machine, 0, path)) path[0] = 0;
    std::snprintf(out, out_bytes, "%c:\\%s", 'A' + drive, path);
}

void append_backslash(char* dir) {
    size_t n = std::strlen(dir);
    if (n > 0 && dir[n - 1] == '\\') return;
    // The backslash and the terminator need n + 2 bytes; a text that leaves no room stays as it
    // is.
    if (n + 1 >= size_t(k_dir_bytes)) return;
    dir[n] = '\\';
    dir[n + 1] = 0;
}

void on_critical_error(Listen& l, machine::Regs& regs) {
    // Bit 7 of AH is clear for a disk error and set for other devices.
    if ((regs.ah() & 0x80) == 0) {
        l.critical_error = k_code_not_ready;
        regs.set_al(0);  // ignore: the call fails and its caller reports it
        return;
    }
    l.critical_error = k_code_read_error;
    // Chain to the handler found at start-up; its answer goes back to DOS.
    machine::call_handler(l.machine, l.saved_critical_error, regs);
    // On abort DOS ends the program from here and puts back only the
    // vectors it keeps (23h, 24h): 1Bh would lead into freed memory.
    if (regs.al() == k_critical_abort) restore_break_vectors(l);
}

int select_drive(Listen& l, const char* path) {
    if (path[0] != 0 && path[1] == ':') {
        l.previous_drive = l.current_drive;
        // "b:" becomes 'B' (66) - 64 = 2, and DOS is given 1.
        l.current_drive = int16_t(std::toupper(uint8_t(path[0])) - 64);
        machine::dos_select_drive(l.machine, l.current_drive - 1);
        return 1;
    }
    l.current_drive = int16_t(machine::dos_default_drive(l.machine) + 1);
    l.previous_drive = l.current_drive;
    return 1;
}

// Gives a path the form DOS accepts for a directory change: no final backslash except at a root.
// "C:" becomes "C:\", since a bare drive means its current directory; "C:\SUB\" loses its last
// character; "C:\" and "\" stay. The buffer needs at least 4 bytes for the first case.
void normalize_path(char* text) {
    size_t n = std::strlen(text);
    if (n == 2 && text[1] == ':') {
        text[2] = '\\';
        text[3] = 0;
        return;
    }
    if (n == 0 || text[n - 1] != '\\') return;
    if ((n >= 2 && text[n - 2] != ':') || n >= 4) text[n - 1] = 0;
}

void quit_program(Listen& l, int exit_code) {
    restore_break_vectors(l);
    machine::exit_program(exit_code);
}

void start_up(Listen& l, const char* directory) {
    machine::Machine& m = l.machine;
    driver::DriverInfo info;
    // Comes before any vector is hooked, so this exit has nothing to restore.
    if (!driver::find_driver(m, info)) {
        machine::console_write(m, driver::k_driver_not_loaded_message);
        machine::exit_program(1);
    }
    l.driver_status = info.status;
    if (l.status().playing()) driver::driver_call(m, driver::k_fn_stop_all, 0, 0, 0);

    hook_break_vectors(l);
    l.startup_video_mode = machine::screen_video_mode(m);
    machine::screen_clear_window(m);
    l.user_volume = int16_t(driver::level_to_volume(l.status().level()));
    // Must be in place before the drive and directory calls below, which can raise a disk error.
    hook_critical_error(l);

    // Recorded before the argument can change drive or directory, because shut_down returns to
    // them.
    read_current_directory(l, l.startup_dir, sizeof l.startup_dir);
    l.startup_drive = int16_t(machine::dos_default_drive(m) + 1);
    l.current_drive = l.startup_drive;
    l.previous_drive = l.startup_drive;

    if (directory) {
        enter_argument_directory(l, directory);
    } else {
        std::memcpy(l.current_dir, l.startup_dir, sizeof l.startup_dir);
        select_drive(l, l.current_dir);
    }
    append_backslash(l.current_dir);

    driver::driver_call(m, driver::k_fn_enable_output, 1, 0, 0);
    // Setting the mode clears the screen and gives a full window, so it waits until the directory
    // is accepted and comes before the drawing, which uses whole-screen positions.
    machine::screen_set_video_mode(m, k_text_mode);
    draw_fixed_text(l);
    show_volume(l);
    draw_list_frame(l);
    l.window_top = scan_directory(l, l.current_dir);
    if (l.window_top) draw_window(l, l.window_top);
}

void main_loop(Listen& l) {
    for (;;) {
        if (l.quit_requested) return;
        // The host makes this test wait a little for input, so the loop idles.
        if (machine::console_key_waiting(l.machine)) {
            // An error message stays up until the next key. It is cleared before that key is
            // handled, so a message the key itself causes is not wiped.
            if (l.error_shown) l.error_shown = int16_t(show_status(l, k_code_blank));
            handle_key(l);
        }
        // Tested on each pass, key or not, because a sound can end while nobody types.
        if (l.status().playing() == 0 && l.playing_entry) update_playing_marker(l, 0);
        if (l.last_key == machine::k_key_esc) return;
    }
}

void shut_down(Listen& l) {
    machine::Machine& m = l.machine;
    // The break vectors stay hooked until quit_program, so a break during the steps below only
    // sets the flag and cannot cut them short.
    unhook_critical_error(l);
    driver::driver_call(m, driver::k_fn_enable_output, 0, 0, 0);
    machine::dos_select_drive(m, l.startup_drive - 1);
    machine::dos_change_directory(m, l.startup_dir);
    machine::screen_set_video_mode(m, l.startup_video_mode);
    quit_program(l, 0);
}

// Does not return: shut_down ends the program. A break during start_up is kept in quit_requested
// and ends main_loop at its first test.
void run_listen(Listen& l, const char* directory) {
    start_up(l, directory);
    main_loop(l);
    shut_down(l);
}

}  // namespace listen
