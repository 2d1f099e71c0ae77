#pragma once
// A machine for listen's tests: a small stand-in for the resident driver that
// records every call, a fresh Listen record, and helpers to build catalogues
// and read the screen.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/manual_time.h"
#include "catalogue_builder.h"
#include "listen/listen.h"
#include "pc/machine.h"
#include "support/scripted_frontend.h"

namespace listen_test {

using namespace listen;

struct DriverCall {
    int ah, al, bl, bh;
    uint16_t bx, dx;
};

// The driver's entry point with its signature, values and status block, in a
// resident memory block, behind vector 65h.
class FakeDriver {
public:
    FakeDriver(machine::Machine& machine, uint8_t level = 127, uint8_t playing = 0) : machine_(machine) {
        uint16_t seg = machine.blocks().allocate(8, pc::k_resident_owner);
        entry_ = machine::FarPtr{seg, 0x0010};
        machine.memory().write_block(machine::linear(machine::far_add(entry_, 2)), "QUAVOX VER 1.100", 16);
        machine.interrupts().add_handler_at(entry_, [this](machine::Regs& r) {
            calls.push_back(DriverCall{r.ah(), r.al(), r.bl(), r.bh(), r.bx, r.dx});
            if (on_call) on_call(calls.back());
            if (r.ah() == driver::k_fn_stop_all) set_playing(0);
            if (r.ah() == driver::k_fn_start_voice) set_playing(1);
        });
        machine.interrupts().set_vector(0x65, entry_);
        set_level(level);
        set_playing(playing);
        machine.memory().write8(machine::far_add(status(), driver::k_status_rate_factor), 1);
    }

    machine::FarPtr status() const { return machine::far_add(entry_, 30); }
    void set_level(uint8_t level) { machine_.memory().write8(machine::far_add(status(), driver::k_status_level), level); }
    void set_playing(uint8_t playing) {
        machine_.memory().write8(machine::far_add(status(), driver::k_status_playing), playing);
    }
    std::vector<int> functions() const {
        std::vector<int> out;
        for (const DriverCall& c : calls) out.push_back(c.ah);
        return out;
    }

    std::vector<DriverCall> calls;
    // Runs at every call, so that a test can see the machine at that moment.
    std::function<void(const DriverCall&)> on_call;

private:
    machine::Machine& machine_;
    machine::FarPtr entry_;
};

// A scripted front end that can also act when the screen changes, so that a
// test can change the world in the middle of an operation.
class HookedFrontend : public support::ScriptedFrontend {
public:
    void screen_event(pc::ScreenEvent event, const pc::Screen& screen) override {
        support::ScriptedFrontend::screen_event(event, screen);
        if (on_screen_event) on_screen_event(screen);
    }
    std::function<void(const pc::Screen&)> on_screen_event;
};

struct ListenMachine {
    HookedFrontend frontend;
    support::ManualTime time;
    machine::Machine machine{frontend, time};
    FakeDriver driver{machine};
    Listen l{machine};

    ListenMachine() {
        l.driver_status = driver.status();
        machine::screen_set_video_mode(machine, 3);
    }

    // Drive letter 'A'.. on a host folder, made current when asked.
    void mount(char letter, const std::string& folder, bool make_current = false) {
        pc::DriveConfig config;
        config.host_folder = folder;
        machine.dos().mount(letter - 'A', config);
        if (make_current) machine::dos_select_drive(machine, letter - 'A');
    }

    // A catalogue of entries in the given order, linked and counted as a
    // scan leaves it; sizes count up from 100 unless given.
    SoundEntry* catalogue(const std::vector<std::string>& names, std::vector<int32_t> sizes = {}) {
        return link_catalogue(l, names, sizes);
    }

    // A catalogue of n entries named S00.QV1, S01.QV1, ...
    SoundEntry* numbered(int n) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "S%02d.QV1", i);
            names.push_back(name);
        }
        return catalogue(names);
    }

    static SoundEntry* nth(SoundEntry* head, int n) {
        while (n-- > 0 && head) head = head->next;
        return head;
    }
    static int index_of(SoundEntry* head, const SoundEntry* e) {
        for (int i = 0; head; head = head->next, ++i)
            if (head == e) return i;
        return -1;
    }
    static std::vector<std::string> names_of(const SoundEntry* head) {
        std::vector<std::string> out;
        for (; head; head = head->next) out.push_back(head->name);
        return out;
    }

    // A sound file's first bytes: a header of the given kind, flags and rate,
    // then data bytes, so that the file has the given size.
    static std::string sound_file(uint8_t kind, uint8_t flags, uint16_t rate, size_t size = 64) {
        std::string bytes(size < 20 ? 20 : size, '\x80');
        std::memset(bytes.data(), 0, 20);
        bytes[0] = char(kind);
        bytes[1] = char(flags);
        bytes[2] = char(rate & 0xFF);
        bytes[3] = char(rate >> 8);
        uint32_t data = uint32_t(bytes.size() - 20);
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(4 + i)] = char(data >> (8 * i));   // length
            bytes[size_t(16 + i)] = char(data >> (8 * i));  // frames
        }
        bytes.resize(size);
        return bytes;
    }

    std::string text(int row, int col, int len) const { return machine.screen().text_at(row, col, len); }
    uint8_t attr(int row, int col) const { return machine.screen().attr_at(row, col); }
    // True when every cell of the run has the attribute.
    bool attrs(int row, int col, int len, uint8_t a) const {
        for (int i = 0; i < len; ++i)
            if (attr(row, col + i) != a) return false;
        return true;
    }
};

}  // namespace listen_test
