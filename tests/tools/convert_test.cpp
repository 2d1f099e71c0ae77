/*
 * Checks the sound file converter from end to end and in its parts. The tests on files write a
 * source with known samples, run convert_file on it, then read the result back as raw bytes, as a
 * decoded WAV or through a directory search on the emulated PC. The remaining tests call the steps
 * behind a conversion directly, with no files: the choice of rate, channels and width, the channel
 * mixing, and the reading of a file's kind from its name. Expected values are worked out by hand
 * or from the source samples, so a change to the header layout, the rounding or the warning texts
 * shows up here.
 */
#include "tools/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "driver/driver.h"
#include "support/test_machine.h"
#include "tools/remix.h"
#include "tools_test_support.h"

namespace {

using namespace driver;

using namespace tools_test;

class Convert : public ScratchFolder {};

// WAV to QV1 to WAV gives back every sample, and the QV1 between holds them
// in the unit's encoding with a header that describes them.
TEST_F(Convert, RoundTripsKeepEverySample) {
    // In the flags, 0x02 goes with 16-bit data and 0x08 with two channels, so 16-bit stereo
    // carries both, 0x0A.
    struct Case {
        int bits, channels, subformat;
        uint8_t flags;
    } cases[] = {{8, 1, SF_FORMAT_PCM_U8, 0x00},
                 {8, 2, SF_FORMAT_PCM_U8, 0x08},
                 {16, 1, SF_FORMAT_PCM_16, 0x02},
                 {16, 2, SF_FORMAT_PCM_16, 0x0A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channels");
        const size_t frames = 3001;
        // For 8 bits the samples must be multiples of 256: the checks below compare them exactly
        // with values rebuilt from single bytes.
        std::vector<short> samples = test_samples(frames * size_t(c.channels), c.bits);
        write_wav(path("in.wav"), 22050, c.channels, c.subformat, samples);

        tools::ConvertResult to_qv = tools::convert_file(path("in.wav"), path("MID.QV1"), {});
        ASSERT_EQ(to_qv.code, tools::ExitCode::ok) << to_qv.error;
        std::vector<uint8_t> qv = read_bytes(path("MID.QV1"));
        // The header is decoded from a bare pointer that carries no length, so a short file has to
        // stop the test here.
        ASSERT_GE(qv.size(), size_t(k_sound_header_bytes));
        SoundHeader h = sound_header_from_bytes(qv.data());
        size_t data_bytes = qv.size() - k_sound_header_bytes;
        EXPECT_EQ(h.kind, 1);
        EXPECT_EQ(h.flags, c.flags);
        EXPECT_EQ(h.rate, 22050);
        // The length field counts the data alone, without the header. For 16-bit stereo that is
        // 3001 * 2 * 2 = 12004 bytes.
        EXPECT_EQ(size_t(h.length), data_bytes);
        EXPECT_EQ(data_bytes, frames * size_t(c.channels) * size_t(c.bits / 8));
        EXPECT_EQ(size_t(h.frames), frames);
        // The data is the unit's own encoding of the very samples given.
        const uint8_t* d = qv.data() + k_sound_header_bytes;
        // The step is odd, so in stereo the samples looked at alternate between left and right.
        // The comparison of the whole vector after the way back covers the ones skipped here.
        for (size_t i = 0; i < samples.size(); i += 97) {
            // 8-bit data is unsigned around 128, so byte 129 gives 256. 16-bit data is signed with
            // the low byte first: bytes 0x00 0x80 make 0x8000, which the cast to int16_t turns
            // into -32768.
            int v = c.bits == 8 ? (int(d[i]) - 128) * 256 : int(int16_t(uint16_t(d[2 * i] | (d[2 * i + 1] << 8))));
            ASSERT_EQ(v, samples[i]) << "sample " << i;
        }

        tools::ConvertResult back = tools::convert_file(path("MID.QV1"), path("out.wav"), {});
        ASSERT_EQ(back.code, tools::ExitCode::ok) << back.error;
        WavContents w = read_wav(path("out.wav"));
        EXPECT_EQ(w.info.samplerate, 22050);
        EXPECT_EQ(w.info.channels, c.channels);
        EXPECT_EQ(w.info.format & SF_FORMAT_SUBMASK, c.subformat);
        EXPECT_EQ(w.samples, samples);
    }
}

TEST_F(Convert, OutputWithoutExtensionBecomesQv1) {
    write_wav(path("in.wav"), 8000, 1, SF_FORMAT_PCM_16, test_samples(100, 16));
    tools::ConvertResult r = tools::convert_file(path("in.wav"), path("TUNE"), {});
    ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
    // The result reports the name really written, not the one asked for.
    EXPECT_EQ(r.output, path("TUNE.QV1"));
    EXPECT_TRUE(fs::exists(path("TUNE.QV1")));
}

TEST_F(Convert, ReadsWhatLibsndfileReadsBeyondWav) {
    // FLAC at a rate above the unit's: resampled to the highest it plays.
    std::vector<short> tone(4800);
    // 4800 samples at 48000 Hz last 0.1 s, which is 4410 frames at 44100 Hz. The check on h.frames
    // leaves the resampler two frames either way.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = short(12000 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 48000));
    write_wav(path("in.flac"), 48000, 1, SF_FORMAT_PCM_16, tone, SF_FORMAT_FLAC);
    tools::ConvertResult r = tools::convert_file(path("in.flac"), path("OUT.QV1"), {});
    ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
    // The vector of bytes lives only until the end of this statement, so h has to hold its own
    // values.
    SoundHeader h = sound_header_from_bytes(read_bytes(path("OUT.QV1")).data());
    EXPECT_EQ(h.rate, 44100);
    EXPECT_EQ(h.flags, 0x02);
    EXPECT_NEAR(h.frames, 4410, 2);
}

// Rates outside 1000..44100 are brought inside; --rate resamples to what it
// asks. A 1 kHz tone must still be a 1 kHz tone afterwards.
TEST_F(Convert, ResamplesKeepingPitchAndLength) {
    // An asked rate of 0 means no request: the source's rate is then kept or brought to the nearer
    // limit, as 800 Hz becomes 1000 Hz.
    struct Case {
        int source_rate, asked_rate, expected_rate;
    } cases[] = {{48000, 0, 44100}, {96000, 0, 44100}, {800, 0, 1000}, {22050, 8000, 8000}, {8000, 44100, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source_rate << " Hz, asked " << c.asked_rate);
        // A source at 800 Hz can hold nothing above 400 Hz, so it gets a 100 Hz tone in place of
        // the 1000 Hz one.
        const double tone_hz = c.source_rate > 2000 ? 1000.0 : 100.0, seconds = 0.5;
        std::vector<short> samples(size_t(c.source_rate * seconds));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = short(16000 * std::sin(2 * std::numbers::pi * tone_hz * double(i) / c.source_rate));
        write_wav(path("in.wav"), c.source_rate, 1, SF_FORMAT_PCM_16, samples);
        tools::ConvertOptions o;
        o.rate_hz = c.asked_rate;
        // The output is a WAV here, and the same rate limits apply to it as to a QV1.
        tools::ConvertResult r = tools::convert_file(path("in.wav"), path("out.wav"), o);
        ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
        WavContents w = read_wav(path("out.wav"));
        EXPECT_EQ(w.info.samplerate, c.expected_rate);
        EXPECT_NEAR(double(w.info.frames), c.expected_rate * seconds, 2);
        int crossings = 0;
        // Adds one for each change of sign, with zero counted as positive. A sine changes sign
        // twice a cycle, so 1000 Hz over 0.5 s gives about 1000 and 100 Hz about 100. A result
        // played at the wrong pitch would miss by far more than the 4 allowed for the ends.
        for (size_t i = 1; i < w.samples.size(); ++i) crossings += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
        EXPECT_NEAR(crossings, 2 * tone_hz * seconds, 4);
    }
}

// What listen's search for sound files finds in a folder, as the emulated
// PC shows its names.
std::vector<std::string> sound_files_listed(const std::string& folder) {
    support::TestMachine t;
    pc::DriveConfig config;
    config.host_folder = folder;
    // Drive 2 is C, counting from A as 0, and has to match the letter in the search pattern below.
    t.machine.dos().mount(2, config);
    std::vector<std::string> names;
    machine::FindData dta;
    // The first search fills dta and the later ones continue from it, so the same dta must be
    // passed throughout; a zero result ends the list. The ? also matches no character at all,
    // which is how a plain .QV file is found.
    for (int ok = machine::dos_find_first(t.machine, "C:\\*.QV?", 0, dta); ok; ok = machine::dos_find_next(t.machine, dta))
        names.push_back(dta.name);
    return names;
}

// The warning about OUTPUT's name tells how listen will see the file, and
// the emulated PC agrees.
TEST_F(Convert, NameWarningSaysHowListenSeesTheFile) {
    // What the search should give: the name itself in upper case, one entry under some other name,
    // or nothing.
    enum Seen { as_named, under_alias, not_listed };
    struct Case {
        const char* name;
        const char* warning;  // what the warning about the name says; "" for none
        Seen seen;
    } cases[] = {
        {"TUNE.QV1", "", as_named},
        {"tune_1.qv", "", as_named},
        {"BANG!.QV!", "", as_named},
        {"LONGERNAME.QV1", "shortened alias", under_alias},
        {"two.dots.QV2", "shortened alias", under_alias},
        {"A+B.QV1", "shortened alias", under_alias},
        {"SEMI;.QV1", "shortened alias", under_alias},
        {"caf\xc3\xa9.QV1", "shortened alias", under_alias},
        {".HIDDEN.QV1", "does not list", not_listed},
        {"ODD.QV+", "does not list", not_listed},
    };
    write_wav(path("in.wav"), 8000, 1, SF_FORMAT_PCM_16, test_samples(100, 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c is a reference into the array, so the subtraction gives the case's index: out0, out1
        // and so on. With a folder to itself, each case's listing can hold only its own file.
        std::string folder = path(std::string("out") + std::to_string(&c - cases));
        fs::create_directory(folder);
        std::string output = folder + "/" + c.name;
        tools::ConvertResult r = tools::convert_file(path("in.wav"), output, {});
        ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
        std::vector<std::string> about_name;
        // Only warnings that quote the output path count, so one about something else does not
        // upset the check for exactly one.
        for (const std::string& w : r.warnings)
            if (w.find(output) != std::string::npos) about_name.push_back(w);
        if (*c.warning == 0) {
            // The message after << is evaluated only when the expectation fails, that is when
            // there is a first element to show. The check for not_listed below relies on this too.
            EXPECT_TRUE(about_name.empty()) << about_name.front();
        } else {
            ASSERT_EQ(about_name.size(), 1u);
            EXPECT_NE(about_name[0].find(c.warning), std::string::npos) << about_name[0];
        }
        std::vector<std::string> listed = sound_files_listed(folder);
        std::string upper = c.name;
        // The emulated PC shows names in upper case. The cast matters for the two bytes of the
        // accented letter, which are negative where char is signed, and toupper is undefined for
        // such values.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        switch (c.seen) {
        case as_named:
            EXPECT_EQ(listed, std::vector<std::string>{upper});
            break;
        case under_alias:
            ASSERT_EQ(listed.size(), 1u);
            // The exact alias is left open; it only has to differ from the full name.
            EXPECT_NE(listed[0], upper);
            break;
        case not_listed:
            EXPECT_TRUE(listed.empty()) << listed.front();
            break;
        }
    }
}

// Each warning is told as it is found, before the output is made, and a
// conversion refused for its size makes nothing.
TEST_F(Convert, WarnsBeforeItConvertsAndRefusesWhatListenCannotLoad) {
    write_wav(path("in.wav"), 8000, 1, SF_FORMAT_PCM_16, test_samples(100, 16));
    std::string output = path("LONGERNAME.QV1");
    std::vector<bool> output_there;
    // The callback notes at each warning whether the output exists yet. Comparing with a single
    // false proves both that there was one warning and that it came before the file.
    tools::ConvertResult r = tools::convert_file(path("in.wav"), output, {}, [&](const std::string&) {
        output_there.push_back(fs::exists(output));
    });
    ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
    EXPECT_EQ(output_there, std::vector<bool>{false});
    EXPECT_TRUE(fs::exists(output));

    // 17.5 s at 16000 Hz, 16-bit: 560,020 bytes as a sound file; in 8 bits it fits.
    write_wav(path("long.wav"), 16000, 1, SF_FORMAT_PCM_16, test_samples(280000, 16));
    // 280000 samples of two bytes and a 20-byte header make 560020, which is over the limit of
    // 556992. In 8 bits they make 280020, or 273 KB in units of 1024.
    tools::ConvertResult too_big = tools::convert_file(path("long.wav"), path("LONG.QV1"), {});
    EXPECT_EQ(too_big.code, tools::ExitCode::conversion_failed);
    EXPECT_NE(too_big.error.find("LONG.QV1 would be 560020 bytes, more than the 556992 bytes"), std::string::npos)
        << too_big.error;
    // And says what would fit, as the options that pick it.
    EXPECT_NE(too_big.error.find("; at 16000 Hz, 8-bit mono it is 273 KB (qvconvert --rate 16000 --bits 8)"),
              std::string::npos)
        << too_big.error;
    EXPECT_FALSE(fs::exists(path("LONG.QV1")));
    tools::ConvertOptions eight;
    eight.bits = 8;
    tools::ConvertResult fits = tools::convert_file(path("long.wav"), path("LONG.QV1"), eight);
    EXPECT_EQ(fits.code, tools::ExitCode::ok) << fits.error;
    EXPECT_EQ(fs::file_size(path("LONG.QV1")), 280020u);
}

TEST(ChooseTarget, KeepsWhatFitsAndObeysOptions) {
    // The braces below do not share one order: options are rate, bits, channels, while the
    // expected target is rate, channels, bits. So {8000, 8, 1} asks for 8-bit mono and is matched
    // by {8000, 1, 8}. A zero option keeps the source's value, within the limits.
    struct Case {
        int rate, channels, bits;
        tools::ConvertOptions options;
        tools::Target expected;
    } cases[] = {
        {22050, 2, 8, {}, {22050, 2, 8}},
        {11025, 1, 16, {}, {11025, 1, 16}},
        {96000, 1, 16, {}, {44100, 1, 16}},
        {500, 1, 8, {}, {1000, 1, 8}},
        {48000, 6, 16, {}, {44100, 2, 16}},
        {22050, 2, 16, {8000, 8, 1}, {8000, 1, 8}},
        {22050, 1, 8, {0, 16, 2}, {22050, 2, 16}},
    };
    for (const Case& c : cases) {
        // The samples stay empty, since the target is expected to follow from the rate, channels,
        // width and options alone.
        tools::Audio a;
        a.rate_hz = c.rate;
        a.channels = c.channels;
        a.source_bits = c.bits;
        tools::Target t = tools::choose_target(a, c.options);
        EXPECT_EQ(t.rate_hz, c.expected.rate_hz) << c.rate;
        EXPECT_EQ(t.channels, c.expected.channels) << c.channels;
        EXPECT_EQ(t.bits, c.expected.bits) << c.bits;
    }
}

TEST(RemixChannels, MixesDownAndDoublesUp) {
    // Samples are interleaved, so these are two frames: (0.5 - 0.25) / 2 = 0.125 and (1.0 + 0.0) /
    // 2 = 0.5. The values are exact in binary, which lets the floats be compared with ==.
    tools::Audio stereo{8000, 2, 16, {0.5f, -0.25f, 1.0f, 0.0f}};
    EXPECT_EQ(tools::remix_channels(stereo, 1).samples, (std::vector<float>{0.125f, 0.5f}));
    tools::Audio mono{8000, 1, 16, {0.5f, -0.25f}};
    EXPECT_EQ(tools::remix_channels(mono, 2).samples, (std::vector<float>{0.5f, 0.5f, -0.25f, -0.25f}));
    // Four channels: front and rear left mix to the left, the rights to the right.
    tools::Audio quad{8000, 4, 16, {0.5f, -0.5f, 0.25f, -0.25f}};
    // Left is (0.5 + 0.25) / 2 = 0.375, and right is the same with the sign turned.
    EXPECT_EQ(tools::remix_channels(quad, 2).samples, (std::vector<float>{0.375f, -0.375f}));
}

TEST_F(Convert, ChangesWidthAndChannelsOnRequest) {
    std::vector<short> samples = {0, 512, -256, 32767, -32768, 1000, -1000, 12345};
    write_wav(path("in.wav"), 11025, 2, SF_FORMAT_PCM_16, samples);
    tools::ConvertOptions o;
    o.bits = 8;
    o.channels = 1;
    tools::ConvertResult r = tools::convert_file(path("in.wav"), path("OUT.QV1"), o);
    ASSERT_EQ(r.code, tools::ExitCode::ok) << r.error;
    std::vector<uint8_t> qv = read_bytes(path("OUT.QV1"));
    SoundHeader h = sound_header_from_bytes(qv.data());
    EXPECT_EQ(h.flags, 0x00);
    // Eight samples in two channels are four frames, and in 8-bit mono each frame is one byte, so
    // length and frames agree.
    EXPECT_EQ(h.length, 4);
    EXPECT_EQ(h.frames, 4);
    // Each rounded step is stored with 128 added. The second pair's mean is 16255.5, or 63.498
    // steps, just under the half, so it rounds to 63 and is stored as 191.
    std::vector<uint8_t> data(qv.begin() + k_sound_header_bytes, qv.end());
    // The mean of each pair to the nearest 8-bit step (of 256): 1, 63.5, -62.05, 22.2.
    EXPECT_EQ(data, (std::vector<uint8_t>{129, 191, 66, 150}));
}

// Case does not matter, and a sound file's extension is QV with at most one more character, so
// qv10 is not one. The default extension is added only to a name that has none.
TEST(FileKind, ChosenByTheExtension) {
    EXPECT_EQ(tools::file_kind("a/SONG.QV1"), tools::FileKind::sound_file);
    EXPECT_EQ(tools::file_kind("song.qv"), tools::FileKind::sound_file);
    EXPECT_EQ(tools::file_kind("song.WAV"), tools::FileKind::wav);
    EXPECT_EQ(tools::file_kind("song.flac"), tools::FileKind::other);
    EXPECT_EQ(tools::file_kind("song.qv10"), tools::FileKind::other);
    EXPECT_EQ(tools::output_with_default_extension("dir/SONG"), "dir/SONG.QV1");
    EXPECT_EQ(tools::output_with_default_extension("dir/song.wav"), "dir/song.wav");
}

}  // namespace
