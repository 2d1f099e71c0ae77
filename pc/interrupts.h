#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "machine/far_ptr.h"
#include "pc/memory.h"
#include "machine/regs.h"

namespace pc {

using HandlerFunction = std::function<void(machine::Regs&)>;

// Vectors live in the table at machine::linear 0, as on the real machine: saving and
// restoring a vector is reading and writing four bytes there. Handlers written
// in C++ sit at addresses of their own; raising a vector calls whatever handler
// its table entry points at, and a vector that points at no handler does nothing.
class Interrupts {
public:
    explicit Interrupts(Memory& memory);

    machine::FarPtr get_vector(int number) const;         // DOS function 35h
    void set_vector(int number, machine::FarPtr address);  // DOS function 25h

    // A handler at a fresh address in the handler area (segment F000).
    machine::FarPtr add_handler(HandlerFunction handler);
    // A handler at a given address, as a resident program places its entry.
    void add_handler_at(machine::FarPtr address, HandlerFunction handler);
    void remove_handler(machine::FarPtr address);
    bool has_handler(machine::FarPtr address) const;

    void raise(int number, machine::Regs& regs);
    void raise(int number);
    // Calls the handler at an address as a handler that chains to the one it
    // replaced does (pushf; call far): nothing happens where no handler is.
    void call(machine::FarPtr address, machine::Regs& regs);

    // cli / sti: kept so that code reads as documented; the flag is visible
    // to tests, which check that vectors are swapped with interrupts off.
    void disable() { enabled_ = false; }
    void enable() { enabled_ = true; }
    bool enabled() const { return enabled_; }

    // The machine uses these to drop the handlers a program added when it ends.
    size_t handler_count() const { return handlers_.size(); }
    void remove_handlers_added_after(uint64_t mark);
    uint64_t mark() const { return next_serial_; }

private:
    struct Entry {
        HandlerFunction handler;
        uint64_t serial;
    };
    Memory& memory_;
    std::map<uint32_t, Entry> handlers_;  // by machine::linear address
    uint16_t next_offset_ = 0x1000;
    uint64_t next_serial_ = 1;
    bool enabled_ = true;
};

}  // namespace pc
