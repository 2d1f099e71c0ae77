#pragma once
#include <cstdint>

#include "driver/driver.h"
#include "machine/console.h"
#include "machine/far_ptr.h"
#include "machine/machine.h"

namespace volume {

// The volume utility: its one state record and every operation, grouped by
// the source file that holds them.

// The screen colours volume draws in.
using machine::k_black;
using machine::k_blue;
using machine::k_cyan;
using machine::k_light_grey;
using machine::k_white;
using machine::k_yellow;

constexpr int k_max_volume = 15;
constexpr int k_break_interrupt = 0x23;

// The test tone: 160 periods of 16 samples at 8000 Hz, a 500 Hz tone of 0.32 s.
constexpr int k_tone_period_samples = 16;
constexpr int k_tone_periods = 160;
constexpr uint16_t k_tone_samples_bytes = k_tone_period_samples * k_tone_periods;  // 2560
constexpr uint16_t k_tone_rate_hz = 8000;
constexpr uint8_t k_tone_timer_value = 45;  // the driver's timer value for 8000 Hz
constexpr int32_t k_tone_length_bytes = 2559;
constexpr int32_t k_tone_frames = 2558;
constexpr uint8_t tone_wave[k_tone_period_samples] = {128, 176, 240, 240, 240, 240, 240, 176,
                                                      128, 80,  16,  16,  16,  16,  16,  80};

// The notice on screen row 25; shorter than the 35-column window it sits in,
// so that writing it never scrolls that one-line window.
constexpr const char* k_notice_text = "Quavox Stereo  (C) 1991 Quavox";

struct Volume {
    explicit Volume(machine::Machine& m) : machine(m) {}
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    machine::Machine& machine;

    int16_t current_volume = 0;
    machine::FarPtr driver_status{};        // the driver's DriverStatus block
    uint8_t driver_engaged = 0;        // nonzero: another program has the output
    machine::FarPtr saved_break_vector{};   // interrupt 23h as found
    uint16_t saved_rate = 0;
    uint8_t saved_timer = 0;
    // Both lie in the program's own static data, where the driver reads them
    // in place while the tone plays; null only when that data could not be had.
    machine::FarPtr tone_block{};    // a SoundHeader, 20 bytes
    machine::FarPtr tone_samples{};  // k_tone_samples_bytes, 8-bit unsigned, 128 = silence

    int startup_video_mode = 3;

    driver::DriverStatus status() const { return driver::DriverStatus(machine, driver_status); }
};

// ---------------------------------------------------------------------------

// command_line.cpp
// The C library's text-to-integer conversion into a 16-bit signed integer.
int16_t read_level(const char* text);
int run_command_line(Volume& v, const char* argument);  // the exit code

// interactive.cpp
// Hooks Ctrl-C, draws the slider and runs the key loop; the exit code.
int run_interactive(Volume& v);
void key_loop(Volume& v);  // returns at Esc
// The scan code's volume, or the current one when the key changes nothing.
int volume_for_scan_code(int current, int scan);
void change_volume(Volume& v, int new_volume);
void shut_down(Volume& v);
[[noreturn]] void break_handler(Volume& v, machine::Regs& regs);

// test_tone.cpp
void prepare_test_tone(Volume& v);
void play_test_tone(Volume& v);
// Sample s of period p of the test tone.
uint8_t tone_sample(int period, int s);

// volume_screen.cpp
void draw_volume_screen(Volume& v);
void draw_scale_mark(Volume& v, int level, int color);
void move_slider(Volume& v, int old_volume, int new_volume);

}  // namespace volume
