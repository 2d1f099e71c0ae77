#pragma once
#include "pc/memory.h"
#include "soundunit/core/unit_memory.h"

// The unit's view of the emulated PC's memory: its bytes are atomic, so the
// audio thread may read samples while the program runs.
namespace soundunit {

class PcUnitMemory final : public UnitMemory {
public:
    explicit PcUnitMemory(pc::Memory& memory) : memory_(memory) {}
    uint8_t read8(uint32_t linear) const override { return memory_.read8(linear); }
    void write8(uint32_t linear, uint8_t value) override { memory_.write8(linear, value); }
    void read_block(uint32_t linear, uint8_t* out, uint32_t bytes) const override {
        memory_.read_block(linear, out, bytes);
    }

private:
    pc::Memory& memory_;
};

}  // namespace soundunit
