// The unit's core as the resident driver uses it: time kept with no output
// (advance) ends and repeats sounds exactly where mixing them would, and
// the load-line words and the trace lines are written in fixed room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "pc/memory.h"
#include "soundunit/core/load_options.h"
#include "soundunit/core/mixer.h"
#include "soundunit/core/trace_text.h"
#include "soundunit/pc_memory.h"

namespace {

using namespace driver;

struct TimeCase {
    const char* name;
    uint16_t rate_hz;
    int32_t frames;
    uint8_t flags;
    int repeat;
    int voices;
    uint32_t tick_frames;  // output frames between two looks
    int repeat_later;      // set_repeat to this after the third look; 0: never
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

const TimeCase k_cases[] = {
    // A timer tick of the PC is 2422.2 output frames.
    {"once_at_8000_hz_by_ticks", 8000, 4000, 0, 1, 4, 2422, 0},
    {"once_by_single_frames", 11025, 300, 0, 1, 4, 1, 0},
    {"three_passes", 22050, 5000, 0, 3, 4, 2422, 0},
    {"stereo_16_bit_on_two_voices", 44100, 3000, k_flag_stereo | k_flag_16bit, 2, 4, 1000, 0},
    {"stereo_on_one_voice", 8000, 2000, k_flag_stereo, 1, 1, 777, 0},
    {"a_loop_ended_by_a_repeat_of_one", 8000, 1500, 0, 255, 4, 2422, 1},
    {"a_frame_shorter_than_a_step", 65535, 1, 0, 5, 4, 3, 0},
    {"looks_longer_than_the_sound", 8000, 100, 0, 4, 4, 10000, 0},
};

// Writes a header at `header` for `frames` frames whose samples follow it,
// and gives it back (the samples are the caller's to write).
SoundHeader place_header(pc::Memory& memory, machine::FarPtr header, uint8_t flags, uint16_t rate_hz,
                         int32_t frames) {
    SoundHeader h;
    h.kind = k_sound_kind;
    h.flags = flags;
    h.rate = rate_hz;
    h.frames = frames;
    h.length = frames * ((flags & k_flag_stereo) ? 2 : 1) * ((flags & k_flag_16bit) ? 2 : 1);
    h.data = machine::far_add(header, k_sound_header_bytes);
    uint8_t bytes[k_sound_header_bytes];
    sound_header_to_bytes(h, bytes);
    memory.write_block(machine::linear(header), bytes, sizeof bytes);
    return h;
}

class AdvanceAgainstRender : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AdvanceAgainstRender, VoicesEndAndRepeatOnTheSameFrame) {
    const TimeCase& c = GetParam();
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    const machine::FarPtr header{0x3000, 0};
    place_header(*memory, header, c.flags, c.rate_hz, c.frames);

    soundunit::Mixer heard(view, c.voices);
    soundunit::Mixer timed(view, c.voices);
    ASSERT_EQ(heard.start(0, header, c.repeat, c.rate_hz), 1);
    ASSERT_EQ(timed.start(0, header, c.repeat, c.rate_hz), 1);
    std::vector<int16_t> out(size_t(c.tick_frames) * 2);
    int looks = 0;
    for (; looks < 100000 && heard.playing_mask() != 0; ++looks) {
        if (looks == 3 && c.repeat_later != 0) {
            heard.set_repeat(0, c.repeat_later);
            timed.set_repeat(0, c.repeat_later);
        }
        heard.render(out.data(), int(c.tick_frames), 127);
        timed.advance(c.tick_frames);
        ASSERT_EQ(timed.playing_mask(), heard.playing_mask()) << "at look " << looks;
        for (int v = 0; v < c.voices; ++v) {
            EXPECT_EQ(timed.voice(v).position, heard.voice(v).position) << "voice " << v << " at look " << looks;
            EXPECT_EQ(timed.voice(v).passes_left, heard.voice(v).passes_left) << "voice " << v;
        }
    }
    EXPECT_EQ(heard.playing_mask(), 0) << "the sound never ended";
    EXPECT_GT(looks, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvanceAgainstRender, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<TimeCase>& p) { return std::string(p.param.name); });

TEST(AdvanceAgainstRender, TheSoundFoundPlayingAtLoadLastsUntilGivenACount) {
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    soundunit::Mixer timed(view, 4);
    timed.start_placeholder();
    timed.advance(1000000);
    EXPECT_EQ(timed.playing_mask(), 1);
    timed.set_repeat(0, 1);
    timed.advance(1);
    EXPECT_EQ(timed.playing_mask(), 0);
}

TEST(StepForRate, IsTheRateOverTheOutputRateIn32Point32) {
    const uint32_t rates[] = {1, 8000, 11025, 22050, 44100, 65535, 100000, 0xFFFFFFFF};
    const uint32_t outputs[] = {44100, 22222, 8000, 5000, 65535};
    for (uint32_t out : outputs)
        for (uint32_t rate : rates)
            EXPECT_EQ(soundunit::step_for_rate(rate, out), (uint64_t(rate) << 32) / out) << rate << " at " << out;
    EXPECT_EQ(soundunit::step_for_rate(0), soundunit::step_for_rate(1));
    EXPECT_EQ(soundunit::step_for_rate(8000), soundunit::step_for_rate(8000, 44100));
}

// A sound card plays the mixer's output at a rate of its own, which may
// change while a sound plays: the sound lasts its time at each rate, and
// sounds the same.
TEST(OutputRate, ASoundLastsItsTimeAtTheRateItIsPlayedAt) {
    struct Case {
        uint32_t first_hz;
        uint32_t then_hz;  // from the 1000th output frame on
    } cases[] = {{44100, 44100}, {22222, 22222}, {8000, 8000}, {22050, 11025}, {5000, 44100},
                 {11025, 11025}, {11025, 22050}};  // at the sound's own rate: whole frames
    for (const Case& c : cases) {
        auto memory = std::make_unique<pc::Memory>();
        soundunit::PcUnitMemory view(*memory);
        const machine::FarPtr header{0x3000, 0};
        SoundHeader h = place_header(*memory, header, 0, 11025, 11025);  // one second
        for (uint32_t i = 0; i < 11025; ++i) memory->write8(machine::linear(h.data) + i, 200);

        soundunit::Mixer mixer(view, 4);
        mixer.set_output_rate(c.first_hz);
        ASSERT_EQ(mixer.start(0, header, 1, 11025), 1);
        std::vector<int16_t> out(2);
        int frames = 0;
        for (; frames < 200000 && mixer.playing_mask() != 0; ++frames) {
            if (frames == 1000) mixer.set_output_rate(c.then_hz);
            mixer.render(out.data(), 1, 127);
            if (mixer.playing_mask() != 0) {
                ASSERT_EQ(out[0], 72 * 256) << frames;
            }
        }
        // At a level below the highest, and panned, as at full level and centred.
        for (int level : {64, 127}) {
            for (int pan : {soundunit::k_pan_centre, 20}) {
                soundunit::Mixer scaled(view, 4);
                scaled.set_output_rate(c.then_hz);
                scaled.set_pan(0, pan);
                ASSERT_EQ(scaled.start(0, header, 1, 11025), 1);
                scaled.render(out.data(), 1, level);
                int32_t left = 0, right = 0;
                soundunit::pan_gains(pan, left, right);
                auto expect = [&](int32_t gain) { return std::round(72.0 * 256 * gain / 32768 * level / 127); };
                EXPECT_NEAR(out[0], expect(left), 1) << level << " " << pan << " at " << c.then_hz;
                EXPECT_NEAR(out[1], expect(right), 1) << level << " " << pan << " at " << c.then_hz;
            }
        }
        double seconds = 1000.0 / c.first_hz + double(frames - 1000) / c.then_hz;
        EXPECT_NEAR(seconds, 1.0, 2.0 / c.then_hz) << c.first_hz << " then " << c.then_hz;
    }
}

// A sound of `frames` frames at `header` whose samples follow its header:
// a sweep that runs through the whole range of its sample kind.
void place_sweep(pc::Memory& memory, machine::FarPtr header, uint8_t flags, uint16_t rate_hz, int32_t frames) {
    const int channels = (flags & k_flag_stereo) ? 2 : 1;
    const int sample_bytes = (flags & k_flag_16bit) ? 2 : 1;
    SoundHeader h = place_header(memory, header, flags, rate_hz, frames);
    uint32_t at = machine::linear(h.data);
    for (int32_t i = 0; i < frames * channels; ++i) {
        auto x = uint16_t(i * 7919 + (i % 3) * 20000);  // jumps both ways, to the extremes
        if (sample_bytes == 1) memory.write8(at++, uint8_t(x >> 8));
        else {
            memory.write8(at++, uint8_t(x));
            memory.write8(at++, uint8_t(x >> 8));
        }
    }
}

struct MixCase {
    const char* name;
    uint8_t flags;
    uint16_t rate_hz;
    int32_t frames;
    int repeat;
    uint32_t output_hz;
    int voices;  // the same sound started on each
    int pan;     // of voice 0
    int level;
};

const MixCase k_mix_cases[] = {
    {"8_bit_at_a_card_rate_near_its_own", 0, 22050, 3000, 1, 21739, 1, soundunit::k_pan_centre, 127},
    {"16_bit_at_its_own_rate", k_flag_16bit, 22050, 700, 2, 22050, 1, soundunit::k_pan_centre, 127},
    {"panned_and_lower", k_flag_16bit, 8000, 500, 3, 7936, 1, 20, 90},
    {"centred_and_lower", 0, 11025, 400, 1, 11025, 1, soundunit::k_pan_centre, 60},
    {"four_voices_saturating", k_flag_16bit, 22050, 900, 2, 21739, 4, 100, 127},
    {"stereo_on_two_voices", k_flag_stereo | k_flag_16bit, 44100, 600, 2, 22050, 2, soundunit::k_pan_centre, 127},
    {"stereo_on_one_voice", k_flag_stereo, 8000, 300, 1, 44100, 1, soundunit::k_pan_centre, 127},
    {"many_source_frames_an_output_frame", 0, 65535, 5000, 1, 4000, 1, soundunit::k_pan_centre, 127},
    {"a_frame_looped", 0, 22050, 1, 40, 21739, 1, soundunit::k_pan_centre, 127},
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

class MixInBlocks : public ::testing::TestWithParam<MixCase> {};

// The whole sound in one run of frames, block by block as the mixer mixes.
std::vector<int16_t> mixed(const MixCase& c, soundunit::UnitMemory& view, machine::FarPtr header, int piece_frames) {
    soundunit::Mixer mixer(view, 4);
    mixer.set_output_rate(c.output_hz);
    mixer.set_pan(0, c.pan);
    for (int v = 0; v < c.voices; ++v) mixer.start(v, header, c.repeat, c.rate_hz);
    std::vector<int16_t> out;
    std::vector<int16_t> piece(size_t(piece_frames) * 2);
    for (int n = 0; n < 100000 && mixer.playing_mask() != 0; ++n) {
        mixer.render(piece.data(), piece_frames, c.level);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

// However the frames are asked for, they are the same: a piece that ends
// between two source frames reaches toward the next as a longer one does,
// and the chunks read for a piece hold what it needs.
TEST_P(MixInBlocks, PiecesOfAnySizeGiveTheSameFrames) {
    const MixCase& c = GetParam();
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    const machine::FarPtr header{0x3000, 0};
    place_sweep(*memory, header, c.flags, c.rate_hz, c.frames);
    std::vector<int16_t> whole = mixed(c, view, header, 1000);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [](int16_t x) { return x != 0; }));
    for (int piece : {1, 2, 37, 127, 128, 129, 256, 300}) {
        std::vector<int16_t> got = mixed(c, view, header, piece);
        // The pieces end where the sound does, to within the last piece.
        size_t common = std::min(got.size(), whole.size());
        ASSERT_GE(common + size_t(std::max(piece, 1000)) * 2, std::max(got.size(), whole.size())) << piece;
        for (size_t i = 0; i < common; ++i) ASSERT_EQ(got[i], whole[i]) << "pieces of " << piece << ", sample " << i;
    }
}

// What an 8-bit card plays is the high byte of the same frames, unsigned:
// saturated first, so a loud mix stays at the ends and never wraps.
TEST_P(MixInBlocks, EightBitOutputIsTheHighByteOfTheSameFrames) {
    const MixCase& c = GetParam();
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    const machine::FarPtr header{0x3000, 0};
    place_sweep(*memory, header, c.flags, c.rate_hz, c.frames);
    soundunit::Mixer wide(view, 4), narrow(view, 4);
    for (soundunit::Mixer* m : {&wide, &narrow}) {
        m->set_output_rate(c.output_hz);
        m->set_pan(0, c.pan);
        for (int v = 0; v < c.voices; ++v) m->start(v, header, c.repeat, c.rate_hz);
    }
    std::vector<int16_t> frames16(512);
    std::vector<uint8_t> frames8(512);
    for (int n = 0; n < 200 && wide.playing_mask() != 0; ++n) {
        int count = n % 2 ? 256 : 77;
        wide.render(frames16.data(), count, c.level);
        narrow.render_8bit(frames8.data(), count, c.level);
        ASSERT_EQ(narrow.playing_mask(), wide.playing_mask());
        for (int i = 0; i < count * 2; ++i)
            ASSERT_EQ(frames8[size_t(i)], uint8_t((frames16[size_t(i)] >> 8) + 128)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixInBlocks, ::testing::ValuesIn(k_mix_cases),
                         [](const ::testing::TestParamInfo<MixCase>& p) { return std::string(p.param.name); });

TEST(EightBitOutput, SilenceIsMidwayAndTheEndsAreTheEnds) {
    auto memory = std::make_unique<pc::Memory>();
    soundunit::PcUnitMemory view(*memory);
    const machine::FarPtr loud{0x3000, 0}, quiet{0x3100, 0};
    for (auto [at, value] : {std::pair{loud, int16_t(30000)}, std::pair{quiet, int16_t(-30000)}}) {
        SoundHeader h = place_header(*memory, at, k_flag_16bit, 8000, 100);
        for (uint32_t i = 0; i < 100; ++i) {
            memory->write8(machine::linear(h.data) + 2 * i, uint8_t(uint16_t(value)));
            memory->write8(machine::linear(h.data) + 2 * i + 1, uint8_t(uint16_t(value) >> 8));
        }
    }
    soundunit::Mixer mixer(view, 4);
    mixer.set_output_rate(8000);
    uint8_t out[2];
    mixer.render_8bit(out, 1, 127);
    EXPECT_EQ(out[0], 128);  // nothing sounding
    mixer.start(0, loud, 1, 8000);
    mixer.render_8bit(out, 1, 127);
    EXPECT_EQ(out[0], (30000 >> 8) + 128);
    for (int v = 1; v < 4; ++v) mixer.start(v, loud, 1, 8000);
    mixer.render_8bit(out, 1, 127);
    EXPECT_EQ(out[0], 255);
    for (int v = 0; v < 4; ++v) mixer.start(v, quiet, 1, 8000);
    mixer.render_8bit(out, 1, 127);
    EXPECT_EQ(out[1], 0);
}

TEST(LoadWords, TheDriversOwnLineSkipsWhatItDoesNotKnowTheProfileRefusesIt) {
    soundunit::LoadOptions o;
    soundunit::WordFault fault;
    EXPECT_TRUE(parse_driver_options("lpt2  IRQ5\tvoices2 NoPitch LPT9 TRACE=X", soundunit::DriverWords::load_line, o,
                                     fault));
    EXPECT_EQ(o.port, 2);
    EXPECT_EQ(o.irq, 5);
    EXPECT_EQ(o.voices, 2);
    EXPECT_FALSE(o.pitch);

    soundunit::LoadOptions p;
    EXPECT_FALSE(parse_driver_options("LPT1 IRQ6", soundunit::DriverWords::profile, p, fault));
    EXPECT_EQ(fault.word, "IRQ6");
    EXPECT_EQ(fault.repeated, nullptr);
    EXPECT_FALSE(parse_driver_options("pitch LEVEL=3 nopitch", soundunit::DriverWords::profile, p, fault));
    EXPECT_EQ(fault.word, "nopitch");
    EXPECT_STREQ(fault.repeated, "pitch shifting");
}

TEST(LoadWords, AFaultsMessageIsCutToItsRoomAndAlwaysEnded) {
    soundunit::WordFault fault;
    fault.word = "LPT9";
    char text[200];
    soundunit::fault_text(fault, fault.word, "/U", text, sizeof text);
    EXPECT_STREQ(text,
                 "'LPT9' is not a driver option (LPTn IRQn VOICESn PITCH NOPITCH LEVEL=N ENGAGED PLAYING FACTOR=N, "
                 "or /U)");
    char small[8];
    std::memset(small, 'x', sizeof small);
    soundunit::fault_text(fault, fault.word, "/U", small, sizeof small);
    EXPECT_STREQ(small, "'LPT9' ");
    fault.repeated = "port";
    soundunit::fault_text(fault, "LPT2", "off", text, sizeof text);
    EXPECT_STREQ(text, "'LPT2' sets the port a second time");
}

// The longest lines fit their room; a line is cut to the room it is given
// and always ended; the line said for calls a full buffer lost.
TEST(TraceText, LinesInFixedRoom) {
    char text[soundunit::k_trace_line_room];
    machine::Regs r;
    r.ax = 0x0DFF;
    r.bx = 0x00FF;
    EXPECT_EQ(soundunit::trace_text(r, text, sizeof text), 21u);
    EXPECT_STREQ(text, "voice_control 255 255");
    r.ax = 0x0F00;
    r.dx = 0xFFFF;
    r.bx = 0xA0B1;
    soundunit::trace_text(r, text, sizeof text);
    EXPECT_STREQ(text, "set_sound FFFF:A0B1");
    r.ax = 0x0300;
    soundunit::trace_text(r, text, sizeof text);
    EXPECT_STREQ(text, "stop_all");

    char small[6];
    std::memset(small, 'x', sizeof small);
    r.ax = 0x0114;
    EXPECT_EQ(soundunit::trace_text(r, small, sizeof small), 5u);
    EXPECT_STREQ(small, "set_l");

    char lost[64];
    soundunit::trace_lost_text(1, lost, sizeof lost);
    EXPECT_STREQ(lost, "... 1 call lost: the trace buffer was full");
    soundunit::trace_lost_text(4000000000u, lost, sizeof lost);
    EXPECT_STREQ(lost, "... 4000000000 calls lost: the trace buffer was full");
}

}  // namespace
