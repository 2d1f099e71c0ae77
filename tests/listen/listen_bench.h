#pragma once
// A machine for listen's tests: a small stand-in for the resident driver that
// records every call, a fresh Listen record, and helpers to build catalogues
// and read the screen.
#include <cstring>
#include <string>
#include <vector>

#include "listen/listen.h"
#include "pc/machine.h"
#include "pc/scripted_frontend.h"

namespace listen_bench {

struct DriverCall {
    int ah, al, bl, bh;
    uint16_t bx, dx;
};

// The driver's entry point with its signature, values and status block, in a
// resident memory block, behind vector 65h.
class FakeDriver {
public:
    FakeDriver(pc::Machine& machine, uint8_t level = 127, uint8_t playing = 0) : machine_(machine) {
        uint16_t seg = machine.blocks.allocate(8);
        entry_ = pc::FarPtr{seg, 0x0010};
        machine.memory.write_block(pc::linear(pc::far_add(entry_, 2)), "QUAVOX VER 1.100", 16);
        machine.interrupts.add_handler_at(entry_, [this](pc::Regs& r) {
            calls.push_back(DriverCall{r.ah(), r.al(), r.bl(), r.bh(), r.bx, r.dx});
            if (r.ah() == k_fn_stop_all) set_playing(0);
        });
        machine.interrupts.set_vector(0x65, entry_);
        set_level(level);
        set_playing(playing);
        machine.memory.write8(pc::far_add(status(), k_status_rate_factor), 1);
    }

    pc::FarPtr status() const { return pc::far_add(entry_, 30); }
    void set_level(uint8_t level) { machine_.memory.write8(pc::far_add(status(), k_status_level), level); }
    void set_playing(uint8_t playing) {
        machine_.memory.write8(pc::far_add(status(), k_status_playing), playing);
    }
    std::vector<int> functions() const {
        std::vector<int> out;
        for (const DriverCall& c : calls) out.push_back(c.ah);
        return out;
    }

    std::vector<DriverCall> calls;

private:
    pc::Machine& machine_;
    pc::FarPtr entry_;
};

struct Bench {
    pc::ScriptedFrontend frontend;
    pc::ManualTime time;
    pc::Machine machine{frontend, time};
    FakeDriver driver{machine};
    Listen l{machine};

    Bench() {
        l.driver_status = driver.status();
        machine.screen.set_video_mode(3);
    }

    // A catalogue of entries in the given order, linked and counted as a
    // scan leaves it; sizes count up from 100 unless given.
    SoundEntry* catalogue(const std::vector<std::string>& names, std::vector<int32_t> sizes = {}) {
        SoundEntry* prev = nullptr;
        for (size_t i = 0; i < names.size(); ++i) {
            SoundEntry* e = allocate_entry(l);
            std::snprintf(e->name, sizeof e->name, "%s", names[i].c_str());
            e->size = i < sizes.size() ? sizes[i] : int32_t(100 + i);
            e->prev = prev;
            if (prev) prev->next = e;
            else l.list_head = e;
            prev = e;
            ++l.file_count;
            l.total_bytes += e->size;
        }
        return l.list_head;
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

    std::string text(int row, int col, int len) const { return machine.screen.text_at(row, col, len); }
    uint8_t attr(int row, int col) const { return machine.screen.attr_at(row, col); }
    // True when every cell of the run has the attribute.
    bool attrs(int row, int col, int len, uint8_t a) const {
        for (int i = 0; i < len; ++i)
            if (attr(row, col + i) != a) return false;
        return true;
    }
};

}  // namespace listen_bench
