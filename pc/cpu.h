#pragma once
#include <cstdint>

namespace pc {

enum class CpuClass { i8088, i286, i386 };

// Only the flags register: the installer tells processors apart by which of
// bits 12 to 15 it can change.
class Cpu {
public:
    explicit Cpu(CpuClass cls) : class_(cls) {}
    CpuClass cpu_class() const { return class_; }
    void load_flags(uint16_t value);  // popf
    uint16_t read_flags() const { return flags_; }  // pushf

private:
    CpuClass class_;
    uint16_t flags_ = 0x0002;
};

}  // namespace pc
