// The test suite's own small DOS program, run through the host like the
// real ones, so that the end-to-end harness and the host's terminal can be
// checked on something whose every cell is known.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "host/run.h"
#include "machine/console.h"
#include "machine/dos.h"
#include "machine/keys.h"
#include "pc/machine.h"

namespace {

using namespace driver;

volatile int g_break_seen = 0;

std::string read_line(machine::Machine& m) {
    char line[256];
    machine::console_read_line(m, line, sizeof line);
    return line;
}

void put(machine::Machine& m, int col, int row, int fg, int bg, const char* text) {
    machine::screen_set_text_color(m, fg);
    machine::screen_set_text_background(m, bg);
    machine::screen_goto_xy(m, col, row);
    machine::screen_write(m, text);
}

// A few cells of every kind: bright on dark, box characters, blink, the
// bottom-right corner, all sixteen colours and all eight backgrounds.
void draw_colours(machine::Machine& m) {
    machine::screen_set_video_mode(m, 3);
    put(m, 1, 1, 15, 1, "Quavox");
    put(m, 1, 2, 14, 4, "\xC9\xCD\xBB");
    put(m, 5, 3, 12 + 16, 2, "B");
    put(m, 1, 4, 0, 7, "0");
    for (int fg = 1; fg < 16; ++fg) {
        char text[2] = {"0123456789ABCDEF"[fg], 0};
        put(m, 1 + fg, 4, fg, 0, text);
    }
    for (int bg = 0; bg < 8; ++bg) {
        char text[2] = {char('0' + bg), 0};
        put(m, 1 + bg, 5, 15, bg, text);
    }
    m.screen().set_cell(25, 80, 'Z', 0x0A);  // text written there would scroll the screen
    put(m, 1, 10, 7, 0, "ready");
}

int colours(machine::Machine& m) {
    draw_colours(m);
    for (;;) {
        int key = machine::console_read_key(m);
        std::string text = "key " + std::to_string(key) + "    ";
        put(m, 1, 12, 7, 0, text.c_str());
        if (key == machine::k_key_esc) break;
    }
    machine::screen_set_video_mode(m, 3);
    machine::console_write(m, "bye\n");
    return 0;
}

// Leaves by its own way out when Ctrl-C comes, as listen does.
int quit_on_break(machine::Machine& m, bool react) {
    m.interrupts().set_vector(0x23, m.interrupts().add_handler([](machine::Regs&) { g_break_seen = 1; }));
    draw_colours(m);
    bool shown = false;
    while (!(react && g_break_seen)) {
        if (machine::console_key_waiting(m)) machine::console_read_key(m);
        if (g_break_seen && !shown) put(m, 1, 11, 7, 0, "break seen");
        shown = g_break_seen;
    }
    machine::screen_set_video_mode(m, 3);
    return 0;
}

// Polls the keyboard while it watches the clock, as a program that waits a
// few seconds or for a key does: shows each change of the time of day, and
// ends at Esc.
int clock_and_keys(machine::Machine& m) {
    draw_colours(m);
    long last = machine::dos_time_of_day_seconds(m);
    int changes = 0;
    for (;;) {
        if (machine::console_key_waiting(m) && machine::console_read_key(m) == machine::k_key_esc) break;
        long now = machine::dos_time_of_day_seconds(m);
        if (now == last) continue;
        last = now;
        std::string text = "clock moved " + std::to_string(++changes);
        put(m, 1, 12, 7, 0, text.c_str());
    }
    machine::screen_set_video_mode(m, 3);
    return 0;
}

[[noreturn]] void leave_from_deep_inside(int depth) {
    if (depth == 0) machine::exit_program(7);
    leave_from_deep_inside(depth - 1);
}

// A recursion that would end only far past the end of any stack.
int overflow_stack(int depth, volatile char* caller) {
    volatile char frame[1024];
    frame[0] = caller ? caller[0] : 1;
    if (depth == 0) return frame[0];
    return overflow_stack(depth - 1, frame) + frame[0];
}

// Stream face: text, a line, then keys until Esc.
int stream(machine::Machine& m) {
    machine::console_write(m, "caf\x82 \xC4\xC4 ok\n");
    machine::console_print(m, "waiting=%d\n", machine::console_key_waiting(m));
    std::string line = read_line(m);
    machine::console_print(m, "line=[%s]\n", line.c_str());
    for (;;) {
        int key = machine::console_read_key(m);
        machine::console_print(m, "key=%d\n", key);
        if (key == machine::k_key_esc) break;
    }
    return 0;
}

// Stream face: polls in a loop as listen does, and prints each key found.
int poll_keys(machine::Machine& m) {
    for (;;) {
        if (!machine::console_key_waiting(m)) continue;
        int key = machine::console_read_key(m);
        machine::console_print(m, "key=%d\n", key);
        if (key == machine::k_key_esc) return 0;
    }
}

// Stream face: a key, then two lines.
int key_then_lines(machine::Machine& m) {
    machine::console_write(m, "ready\n");
    machine::console_print(m, "key=%d\n", machine::console_read_key(m));
    for (int i = 0; i < 2; ++i) machine::console_print(m, "line=[%s]\n", read_line(m).c_str());
    return 0;
}

// A line typed on the full screen, shown back.
int full_screen_line(machine::Machine& m) {
    draw_colours(m);
    machine::screen_goto_xy(m, 1, 15);
    std::string line = read_line(m);
    put(m, 1, 16, 14, 0, ("typed [" + line + "]").c_str());
    machine::console_read_key(m);
    machine::screen_set_video_mode(m, 3);
    return 0;
}

// What the machine looks like to a program: the driver, drive and directory, arguments.
int machine(machine::Machine& m, int argc, char** argv) {
    machine::FarPtr driver = m.interrupts().get_vector(0x65);
    machine::console_print(m, "driver=%d\n", driver.seg != 0 || driver.off != 0 ? 1 : 0);
    char dir[64];
    machine::dos_current_directory(m, 0, dir);
    machine::console_print(m, "cwd=%c:\\%s\n", 'A' + machine::dos_default_drive(m), dir);
    for (int i = 2; i < argc; ++i) machine::console_print(m, "arg=[%s]\n", argv[i]);
    return 0;
}

// Plays a fifth of a second of a ramp as listen plays a sound, waits until
// the driver says it has ended and tells how long that took.
int play(machine::Machine& m) {
    DriverInfo info;
    if (!find_driver(m, info)) return 3;
    constexpr uint16_t k_rate_hz = 11025;
    constexpr int k_frames = k_rate_hz / 5;
    machine::FarPtr block = m.program_static(uint16_t(k_sound_header_bytes + k_frames));
    SoundHeader h;
    h.kind = k_sound_kind;
    h.rate = k_rate_hz;
    h.length = k_frames;
    h.frames = k_frames;
    h.data = machine::far_add(block, k_sound_header_bytes);
    write_sound_header(m, block, h);
    // Never 128, the 8-bit silence: the first frame shows where the sound begins.
    for (int i = 0; i < k_frames; ++i) m.memory().write8(machine::far_add(h.data, uint16_t(i)), uint8_t(20 + (i * 37) % 100));
    DriverStatus status(m, info.status);
    status.set_rate(k_rate_hz);  // the unit plays at the rate written before the timer is set
    driver_call(m, k_fn_set_timer, 165, 0, 0);
    driver_set_sound(m, block);
    auto started = std::chrono::steady_clock::now();
    driver_call(m, k_fn_start_voice, 0, k_repeat_once, 0);
    while (status.playing() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    machine::console_print(m, "played in %d ms\n", int(took.count()));
    // So that the output has carried the last block away before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}

int probe_main(machine::Machine& m, int argc, char** argv) {
    std::string what = argc < 2 ? "colours" : argv[1];
    if (what == "colours") return colours(m);
    if (what == "quit-on-break") return quit_on_break(m, true);
    if (what == "stubborn") return quit_on_break(m, false);
    if (what == "stream") return stream(m);
    if (what == "machine") return machine(m, argc, argv);
    if (what == "play") return play(m);
    if (what == "key-then-lines") return key_then_lines(m);
    if (what == "poll-keys") return poll_keys(m);
    if (what == "clock-and-keys") return clock_and_keys(m);
    if (what == "line") return full_screen_line(m);
    if (what == "deep-exit") {
        draw_colours(m);
        leave_from_deep_inside(5);
    }
    if (what == "overflow") {
        draw_colours(m);
        machine::console_key_waiting(m);
        return overflow_stack(1 << 30, nullptr);
    }
    if (what == "crash") {
        draw_colours(m);
        machine::console_key_waiting(m);  // so the screen is drawn first
        std::abort();
    }
    return 9;
}

}  // namespace

int main(int argc, char** argv) { return host::run("harness_probe", probe_main, argc, argv); }
