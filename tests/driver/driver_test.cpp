/*
 * Checks the client side of the driver interface on an emulated machine. The search is tested by
 * planting a signature behind the vector at 0x194 and reading what it fills in; calls are tested
 * by a handler on interrupt 0x65 that records the registers. The level table and the header's byte
 * form are checked as plain functions, without a machine.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "driver/driver.h"
#include "pc/machine.h"
#include "support/test_machine.h"

namespace {

using namespace driver;

struct DriverMachine : support::TestMachine {
    // A driver entry at 2000:0010 with the given signature bytes.
    void place_signature(const char* signature) {
        // The signature starts 2 bytes past the entry, at linear 0x20012. Its 16 characters are
        // written without a terminator, so the string passed must supply at least 16 bytes.
        machine::FarPtr entry{0x2000, 0x0010};
        machine.memory().write_block(machine::linear(machine::far_add(entry, 2)), signature, 16);
        machine.memory().write_far(0x194, entry);
    }
};

TEST(FindDriver, SignatureCaseRule) {
    struct Case {
        const char* signature;
        int found;
    } cases[] = {
        {"QUAVOX VER 1.100", 1},
        {"quavox ver 1.100", 1},
        {"QuaVox Ver 1.100", 1},
        {"QUAVOX VER 1.101", 0},
        {"QUAVOX-VER 1.100", 0},
    };
    for (const Case& c : cases) {
        DriverMachine b;
        b.place_signature(c.signature);
        DriverInfo info;
        EXPECT_EQ(find_driver(b.machine, info), c.found) << c.signature;
        if (c.found) {
            EXPECT_EQ(info.status.seg, 0x2000);
            EXPECT_EQ(info.status.off, 0x0010 + 30);
        }
    }
}

TEST(FindDriver, NullVectorComparesTheTableItselfAndFindsNothing) {
    DriverMachine b;
    b.machine.memory().write_far(0x194, machine::FarPtr{0, 0});
    DriverInfo info;
    // A marker value, so that a write made before the search fails would show.
    info.values[0] = 99;
    EXPECT_EQ(find_driver(b.machine, info), 0);
    EXPECT_EQ(info.values[0], 99);  // untouched on failure
}

TEST(FindDriver, ValuesAreLowBytesSignExtended) {
    DriverMachine b;
    b.place_signature("QUAVOX VER 1.100");
    // The value words follow the signature, the first at 2 + 16 = 18. Of 0x0102 only 02 counts,
    // giving 2; of 0x12FF only FF, giving -1.
    b.machine.memory().write16(0x20010 + 18, 0x0102);
    b.machine.memory().write16(0x20010 + 20, 0x12FF);
    DriverInfo info;
    ASSERT_EQ(find_driver(b.machine, info), 1);
    EXPECT_EQ(info.values[0], 2);
    EXPECT_EQ(info.values[1], -1);
}

TEST(LevelToVolume, Table) {
    // Pairs such as 3 and 4, or 102 and 103, straddle a step, so a threshold off by one is caught.
    struct Case {
        int level, volume;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {30, 7}, {100, 14}, {102, 14}, {103, 15},
                 {126, 15}, {127, 15}, {200, 15}, {255, 15}};
    for (const Case& c : cases) EXPECT_EQ(level_to_volume(c.level), c.volume) << c.level;
}

TEST(SoundHeader, BytesRoundTripAtTheirOffsets) {
    SoundHeader h;
    h.kind = 1;
    h.flags = 0x0A;
    h.rate = 22050;
    h.length = -5;
    h.data = machine::FarPtr{0x1234, 0x0014};
    h.aux = 0xA1B2C3D4;
    h.frames = 70000;
    uint8_t bytes[k_sound_header_bytes];
    sound_header_to_bytes(h, bytes);
    // Low bytes come first: 22050 is 0x5622, stored 22 56, and 70000 is 0x00011170, stored 70 11
    // 01 00. The far pointer puts its offset before its segment.
    const uint8_t expected[k_sound_header_bytes] = {1, 0x0A, 0x22, 0x56, 0xFB, 0xFF, 0xFF, 0xFF, 0x14, 0x00,
                                                    0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x70, 0x11, 0x01, 0x00};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    SoundHeader back = sound_header_from_bytes(bytes);
    EXPECT_EQ(back.rate, 22050);
    EXPECT_EQ(back.length, -5);
    EXPECT_EQ(back.data.seg, 0x1234);
    EXPECT_EQ(back.frames, 70000);
}

TEST(DriverCall, LoadsRegistersAsDocumented) {
    DriverMachine b;
    machine::Regs seen;
    // The handler overwrites seen on each interrupt, so the checks after a call must come before
    // the next one.
    b.machine.interrupts().set_vector(0x65, b.machine.interrupts().add_handler([&](machine::Regs& r) { seen = r; }));
    driver_call(b.machine, k_fn_start_voice, 0, 255, 7);
    EXPECT_EQ(seen.ah(), 0x08);
    EXPECT_EQ(seen.al(), 0);
    EXPECT_EQ(seen.bl(), 255);
    EXPECT_EQ(seen.bh(), 7);
    driver_set_sound(b.machine, machine::FarPtr{0x3000, 0x0042});
    EXPECT_EQ(seen.ah(), 0x0F);
    EXPECT_EQ(seen.dx, 0x3000);
    EXPECT_EQ(seen.bx, 0x0042);
}

}  // namespace
