/*
 * Turns a key script into one byte string and plays it back to a program on the emulated PC, then
 * compares the screens and driver trace with those from DOSBox. The builder calls only append
 * bytes; the front end keeps one position in them, which moves when the program polls or waits for
 * a key. Marks met there keep a screen or let the unit's clock run before the next key is handed
 * over. Kept screens share one byte layout on both machines, so the comparison can go byte by
 * byte.
 */
#include "key_script_run.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "driver/driver.h"
#include "machine/dos.h"
#include "pc/machine.h"
#include "programs/key_script.h"
#include "soundunit/core/load_options.h"
#include "soundunit/sound_unit.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace dostest {

// A byte equal to the script mark is written twice, which at_mark() takes for a plain key and
// next_key() returns once. A zero byte in the text is not escaped: it is read back as the first
// half of an extended key.
KeyScript& KeyScript::keys(const std::string& text) {
    for (char c : text) {
        bytes_ += c;
        if (uint8_t(c) == key_script::k_script_mark) bytes_ += c;
    }
    return *this;
}

// Each press is a zero and then the scan code. next_key() takes the byte after a zero as it
// stands, so a scan code equal to the mark needs no doubling.
KeyScript& KeyScript::extended(int scan, int times) {
    for (int i = 0; i < times; ++i) {
        bytes_ += '\0';
        bytes_ += char(scan);
    }
    return *this;
}

KeyScript& KeyScript::screen() {
    bytes_ += char(key_script::k_script_mark);
    bytes_ += char(key_script::k_mark_screen);
    return *this;
}

// The count is one byte, so 300 would be kept as 44. It needs no doubling either, as run_marks()
// steps over it with its mark.
KeyScript& KeyScript::wait(int ticks) {
    bytes_ += char(key_script::k_script_mark);
    bytes_ += char(key_script::k_mark_wait);
    bytes_ += char(uint8_t(ticks));
    return *this;
}

KeyScript& KeyScript::sound_end() {
    bytes_ += char(key_script::k_script_mark);
    bytes_ += char(key_script::k_mark_sound_end);
    return *this;
}

namespace {

// The typist's rules (programs/typist_main.cpp) on the emulated PC: the
// key-waiting test sees the script's next key, a mark is run at the next
// input call, and the unit's clock moves only while the script waits (for a
// sound's end, or ticks), so a sound plays on as long as the keys need.
class KeyScriptFrontend : public pc::Frontend {
public:
    explicit KeyScriptFrontend(std::string script) : script_(std::move(script)) {}

    // Must come before the program's first input call, since marks use these pointers, which are
    // borrowed and not owned. Where no driver is found status_ stays null, and a wait for a
    // sound's end is over at once.
    void attach(machine::Machine& m, soundunit::SoundUnit& unit, std::vector<int16_t>* sound) {
        machine_ = &m;
        unit_ = &unit;
        sound_ = sound;
        driver::DriverInfo info;
        if (driver::find_driver(m, info)) status_ = info.status;
    }

    int poll_key() override {
        if (!run_marks()) return pc::k_key_none;
        return next_key();
    }
    // The loop ends because each false from run_marks() has either moved the script on or used up
    // part of the bounded wait for the sound.
    int wait_key() override {
        while (!run_marks()) {
        }
        return next_key();
    }
    void console_output(char c) override { output += c; }
    void line_echo(char) override {}
    void screen_event(pc::ScreenEvent, const pc::Screen&) override {}

    std::vector<std::string> screens;
    std::string output;

private:
    uint8_t byte_at(size_t at) const { return uint8_t(script_[at]); }
    bool at_mark() const {
        return next_ + 1 < script_.size() && byte_at(next_) == key_script::k_script_mark &&
               byte_at(next_ + 1) != key_script::k_script_mark;
    }

    bool sound_playing() const {
        return !machine::is_null(status_) && driver::DriverStatus(*machine_, status_).playing();
    }

    // Time for the unit, its samples kept where they are asked for.
    void pass(long frames) {
        if (!sound_) {
            unit_->advance(int(frames));
            return;
        }
        // Two samples a frame, left and right. The data pointer is taken after the resize, which
        // may move the buffer.
        size_t at = sound_->size();
        sound_->resize(at + size_t(frames) * 2);
        unit_->render(sound_->data() + at, int(frames));
    }

    // A tenth of a second for the unit while the script waits, within the bound.
    bool waiting_for_sound() {
        constexpr int k_step_frames = soundunit::k_output_rate_hz / 10;
        // At the bound the script goes on even if the sound still plays, so a sound without an end
        // cannot hang the run.
        if (!sound_playing() || waited_frames_ >= long(key_script::k_sound_end_most_seconds) * soundunit::k_output_rate_hz)
            return false;
        pass(k_step_frames);
        waited_frames_ += k_step_frames;
        return true;
    }

    // The whole wait at once: nothing but the unit moves meanwhile.
    void wait_ticks() {
        // A script that breaks off before its count waits 0 ticks.
        int ticks = next_ + 2 < script_.size() ? byte_at(next_ + 2) : 0;
        pass(std::lround(ticks * key_script::k_tick_seconds * soundunit::k_output_rate_hz));
    }

    // True when the next thing in the script is a key or its end, false when the program is to be
    // told there is no key yet. While a sound plays the position stays on its mark, so the next
    // call meets it again.
    bool run_marks() {
        while (at_mark()) {
            uint8_t mark = byte_at(next_ + 1);
            if (mark == key_script::k_mark_sound_end && waiting_for_sound()) return false;
            if (mark == key_script::k_mark_wait) wait_ticks();
            next_ += mark == key_script::k_mark_wait ? 3 : 2;
            waited_frames_ = 0;
            // One more call without a key after the sound has ended lets a polling program notice
            // the end and redraw before a following screen mark is run.
            if (mark == key_script::k_mark_sound_end) return false;
            if (mark == key_script::k_mark_screen) keep_screen();
        }
        return true;
    }

    int next_key() {
        if (next_ >= script_.size()) return pc::k_key_end_of_input;
        uint8_t key = byte_at(next_++);
        // at_mark() has ruled out a real mark here, so this skips the second byte of a doubled
        // one.
        if (key == key_script::k_script_mark) ++next_;
        if (key != 0 || next_ >= script_.size()) return key;
        return pc::extended_key(byte_at(next_++));
    }

    void keep_screen() { screens.push_back(screen_bytes(machine_->screen())); }

    std::string script_;
    size_t next_ = 0;
    long waited_frames_ = 0;
    machine::Machine* machine_ = nullptr;
    soundunit::SoundUnit* unit_ = nullptr;
    std::vector<int16_t>* sound_ = nullptr;
    machine::FarPtr status_{};
};

}  // namespace

// Rows of character and colour pairs, then cursor row, cursor column and video mode.
// one_screen_differences() names the last three by this order.
std::string screen_bytes(const pc::Screen& s) {
    std::string cells;
    for (int row = 1; row <= machine::k_screen_rows; ++row) {
        for (int col = 1; col <= machine::k_screen_cols; ++col) {
            cells += char(s.char_at(row, col));
            cells += char(s.attr_at(row, col));
        }
    }
    cells += char(s.cursor_row());
    cells += char(s.cursor_col());
    cells += char(s.video_mode());
    return cells;
}

EmulatedResult run_on_emulated_pc(const EmulatedRun& run) {
    EmulatedResult result;
    KeyScriptFrontend frontend(run.script);
    support::ManualTime time;
    machine::Machine m(frontend, time);
    if (!run.c_folder.empty()) {
        pc::DriveConfig c;
        c.host_folder = run.c_folder;
        m.dos().mount(2, c);
        machine::dos_select_drive(m, 2);
    }
    support::TempFolder work;
    soundunit::UnitOptions options;
    options.holds_host_output = false;
    options.trace_file = work.at("trace.txt").string();
    soundunit::WordFault fault;
    // Load words that do not parse end the run here, with exit_code still -1 and no screens.
    if (!soundunit::parse_driver_options(run.load_words, soundunit::DriverWords::profile, options, fault)) return result;
    {
        // The unit lives only in this block, so its trace is read after it is gone. The front end
        // still points to it afterwards, but only its kept screens and output are used.
        soundunit::SoundUnit unit(m, options);
        frontend.attach(m, unit, run.keep_sound ? &result.sound : nullptr);
        result.exit_code = pc::run_program(m, run.main, run.args);
    }
    result.screens = frontend.screens;
    result.output = frontend.output;
    result.trace = work.read_file("trace.txt");
    return result;
}

DosBoxRun over_driver(const char* program, const std::string& load_words, const std::string& arguments) {
    DosBoxRun dos;
    dos.program = (dos_bin_dir() / program).string();
    dos.arguments = arguments;
    dos.files = {(dos_bin_dir() / "QUAVOX.COM").string()};
    // The trace is written under the same name that `kept` asks for, which is also the caller's
    // key to find it.
    dos.before = {"QUAVOX.COM " + load_words + " TRACE=D:\\" + k_dos_trace};
    dos.kept = {k_dos_trace};
    return dos;
}

// A last piece shorter than a screen is dropped, so a cut-off file shows up as a difference in the
// number of screens.
std::vector<std::string> split_screens(const std::string& file) {
    std::vector<std::string> screens;
    for (size_t at = 0; at + key_script::k_screen_bytes <= file.size(); at += key_script::k_screen_bytes)
        screens.push_back(file.substr(at, key_script::k_screen_bytes));
    return screens;
}

namespace {

// An A in colour 07 gives 'A' 41/07. Codes outside printable ASCII show as '?', and the hex tells
// them apart.
std::string cell_text(uint8_t ch, uint8_t attr) {
    char text[32];
    std::snprintf(text, sizeof text, "'%c' %02X/%02X", ch >= 32 && ch < 127 ? ch : '?', ch, attr);
    return text;
}

// Both strings must be whole screens, as they are indexed without a length test.
std::string one_screen_differences(const std::string& dos, const std::string& emulated) {
    std::string out;
    int cells = 0;
    for (int i = 0; i < key_script::k_screen_cell_bytes; i += 2) {
        if (dos[size_t(i)] == emulated[size_t(i)] && dos[size_t(i) + 1] == emulated[size_t(i) + 1]) continue;
        if (++cells > 40) continue;  // enough to see what went wrong
        char where[32];
        // A row is 160 bytes, two a cell: offset 322 is row 3, column 2.
        std::snprintf(where, sizeof where, "  row %d column %d: ", i / 160 + 1, i % 160 / 2 + 1);
        out += where + cell_text(uint8_t(dos[size_t(i)]), uint8_t(dos[size_t(i) + 1])) + " on DOS, " +
               cell_text(uint8_t(emulated[size_t(i)]), uint8_t(emulated[size_t(i) + 1])) + " emulated\n";
    }
    if (cells > 40) out += "  and " + std::to_string(cells - 40) + " more cells\n";
    const char* names[] = {"cursor row", "cursor column", "video mode"};
    for (int k = 0; k < 3; ++k) {
        size_t at = size_t(key_script::k_screen_cell_bytes + k);
        if (dos[at] != emulated[at])
            out += std::string("  ") + names[k] + ": " + std::to_string(uint8_t(dos[at])) + " on DOS, " +
                   std::to_string(uint8_t(emulated[at])) + " emulated\n";
    }
    return out;
}

}  // namespace

namespace {

// A newline at the very end adds no empty line, but a CR before a newline stays in its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Lines are paired by number, not realigned: one extra call early in a trace makes the lines after
// it differ too, so the first difference is the one to look at.
std::string trace_differences(const std::string& dos, const std::string& emulated) {
    std::vector<std::string> a = lines_of(without_sound_addresses(dos));
    std::vector<std::string> b = lines_of(without_sound_addresses(emulated));
    std::string out;
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        std::string on_dos = i < a.size() ? a[i] : "(none)";
        std::string there = i < b.size() ? b[i] : "(none)";
        if (on_dos != there)
            out += "line " + std::to_string(i + 1) + ": \"" + on_dos + "\" on DOS, \"" + there + "\" emulated\n";
    }
    return out;
}

// Lists of different length are still compared as far as the shorter one goes.
std::string screen_differences(const std::vector<std::string>& dos, const std::vector<std::string>& emulated) {
    std::string out;
    if (dos.size() != emulated.size())
        out += std::to_string(dos.size()) + " screens kept on DOS, " + std::to_string(emulated.size()) + " emulated\n";
    for (size_t i = 0; i < dos.size() && i < emulated.size(); ++i) {
        std::string d = one_screen_differences(dos[i], emulated[i]);
        if (!d.empty()) out += "screen " + std::to_string(i + 1) + ":\n" + d;
    }
    return out;
}

}  // namespace dostest
