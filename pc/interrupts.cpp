#include "pc/interrupts.h"

#include <utility>

#include "machine/memory.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr uint16_t k_handler_segment = 0xF000;
constexpr uint16_t k_handler_spacing = 16;
}  // namespace

Interrupts::Interrupts(Memory& memory) : memory_(memory) {}

machine::FarPtr Interrupts::get_vector(int number) const {
    return memory_.read_far(uint32_t(number & 0xFF) * 4);
}

void Interrupts::set_vector(int number, machine::FarPtr address) {
    memory_.write_far(uint32_t(number & 0xFF) * 4, address);
}

machine::FarPtr Interrupts::add_handler(HandlerFunction handler) {
    // Offsets wrap after some thousands of handlers (many programs run on one
    // machine); an address still in use is never handed out twice.
    machine::FarPtr address{k_handler_segment, next_offset_};
    for (size_t tries = 0; has_handler(address) && tries < 0x10000 / k_handler_spacing; ++tries) {
        next_offset_ = uint16_t(next_offset_ + k_handler_spacing);
        address.off = next_offset_;
    }
    next_offset_ = uint16_t(next_offset_ + k_handler_spacing);
    add_handler_at(address, std::move(handler));
    return address;
}

void Interrupts::add_handler_at(machine::FarPtr address, HandlerFunction handler) {
    handlers_[machine::linear(address)] = Entry{std::move(handler), next_serial_++};
    // An IRET in the handler's first byte, so that the code bytes at the
    // address look like a real entry point to anything that dumps them.
    if (memory_.read8(machine::linear(address)) == 0) memory_.write8(machine::linear(address), 0xCF);
}

void Interrupts::remove_handler(machine::FarPtr address) { handlers_.erase(machine::linear(address)); }

bool Interrupts::has_handler(machine::FarPtr address) const {
    return handlers_.count(machine::linear(address)) != 0;
}

void Interrupts::raise(int number, machine::Regs& regs) { call(get_vector(number), regs); }

void Interrupts::call(machine::FarPtr address, machine::Regs& regs) {
    auto it = handlers_.find(machine::linear(address));
    if (it == handlers_.end()) return;
    // Copy: a handler may replace itself (or end the program) while it runs.
    HandlerFunction handler = it->second.handler;
    handler(regs);
}

void Interrupts::raise(int number) {
    machine::Regs regs;
    raise(number, regs);
}

void Interrupts::remove_handlers_added_after(uint64_t mark) {
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if (it->second.serial >= mark) it = handlers_.erase(it);
        else ++it;
    }
}

}  // namespace pc

// The seam's vectors and handlers: a program's handler is called with the
// context it gave.
namespace machine {

FarPtr get_vector(Machine& m, int number) { return m.interrupts().get_vector(number); }
void set_vector(Machine& m, int number, FarPtr address) { m.interrupts().set_vector(number, address); }
void disable_interrupts(Machine& m) { m.interrupts().disable(); }
void enable_interrupts(Machine& m) { m.interrupts().enable(); }

FarPtr add_handler(Machine& m, InterruptHandler handler, void* context) {
    return m.interrupts().add_handler([handler, context](Regs& regs) { handler(context, regs); });
}
void remove_handler(Machine& m, FarPtr address) { m.interrupts().remove_handler(address); }
void call_interrupt(Machine& m, int number, Regs& regs) { m.interrupts().raise(number, regs); }
void call_handler(Machine& m, FarPtr address, Regs& regs) { m.interrupts().call(address, regs); }

}  // namespace machine
