// The resident driver's plain parts on the host: BLASTER as the driver
// reads it, and the rate each kind of card plays of the rate asked.
#include <gtest/gtest.h>

#include <string>

#include "dos/quavox/blaster.h"
#include "dos/quavox/card_rate.h"

namespace {

TEST(Blaster, ReadsPortIrqAndChannels) {
    struct Case {
        const char* text;
        int ok;
        uint16_t port;
        int irq, dma8, dma16;
        const char* bad;
    } cases[] = {
        {"A220 I7 D1 H5 P330 T6", 1, 0x220, 7, 1, 5, ""},
        {"A220 I7 D1 T4", 1, 0x220, 7, 1, -1, ""},  // an SB Pro: no high channel
        {"a240,i10,d3,h7", 1, 0x240, 10, 3, 7, ""},
        {"  A260   I2  D0 ", 1, 0x260, 9, 0, -1, ""},  // IRQ 2 comes as 9
        {"A220 I7", 0, 0, -1, -1, -1, ""},
        {"", 0, 0, -1, -1, -1, ""},
        {"A225 I7 D1", 0, 0, -1, -1, -1, "A225"},
        {"A220 I4 D1", 0, 0, -1, -1, -1, "I4"},
        {"A220 I7 D2", 0, 0, -1, -1, -1, "D2"},
        {"A220 I7 D1 H4", 0, 0, -1, -1, -1, "H4"},
        {"A220 I7x D1", 0, 0, -1, -1, -1, "I7x"},
    };
    for (const auto& c : cases) {
        quavox::BlasterSettings s;
        std::string_view bad;
        EXPECT_EQ(quavox::parse_blaster(c.text, s, bad), c.ok) << c.text;
        EXPECT_EQ(std::string(bad), c.bad) << c.text;
        EXPECT_EQ(s.port, c.port) << c.text;
        EXPECT_EQ(s.irq, c.irq) << c.text;
        EXPECT_EQ(s.dma8, c.dma8) << c.text;
        EXPECT_EQ(s.dma16, c.dma16) << c.text;
    }
}

TEST(CardRate, Dsp4PlaysTheRateWithinItsRange) {
    const uint32_t asked[] = {1000, 5000, 8000, 22050, 44100, 48000};
    const uint32_t played[] = {5000, 5000, 8000, 22050, 44100, 44100};
    for (size_t i = 0; i < std::size(asked); ++i) EXPECT_EQ(quavox::dsp4_rate(asked[i]).rate_hz, played[i]) << asked[i];
}

TEST(CardRate, Dsp3PlaysStereoNearTheRateByItsTimeConstant) {
    struct Case {
        uint32_t asked_hz;
        uint32_t played_hz;
        uint8_t time_constant;
        bool high_speed;
    } cases[] = {
        {8000, 7936, 193, false},    // 63 us a sample
        {11025, 11111, 211, false},  // 45 us
        {22050, 21739, 233, true},   // 23 us: beyond the normal mode's 23 kHz of samples
        {44100, 21739, 233, true},   // no more in stereo
        {1000, 4000, 131, false},
    };
    for (const Case& c : cases) {
        quavox::CardRate r = quavox::dsp3_stereo_rate(c.asked_hz);
        EXPECT_EQ(r.rate_hz, c.played_hz) << c.asked_hz;
        EXPECT_EQ(r.time_constant, c.time_constant) << c.asked_hz;
        EXPECT_EQ(r.high_speed, c.high_speed) << c.asked_hz;
    }
}

}  // namespace
