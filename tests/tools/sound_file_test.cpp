/*
 * Checks the sound file functions directly on byte vectors in memory, without running a program or
 * touching the disk. One helper supplies known samples for the encoder; the other builds files
 * whose header may contradict their data, for the tests that read, lay out and describe them. The
 * encoder's output also goes back through sound_layout, which ties what is written to the rules
 * for loading. Those rules cut length to the bytes present, and frames to what these bytes can
 * hold.
 */
#include "tools/sound_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace driver;

using tools::Audio;

Audio audio_of(int rate, int channels, size_t frames, int source_bits) {
    Audio a;
    a.rate_hz = rate;
    a.channels = channels;
    a.source_bits = source_bits;
    // Runs from -100/128 to 99/128, so no sample clips. The cast to int comes before the
    // subtraction, since an unsigned one would wrap for remainders below 100.
    for (size_t i = 0; i < frames * size_t(channels); ++i) a.samples.push_back(float(int(i % 200) - 100) / 128.0f);
    return a;
}

// The header fields and data_bytes are independent, so a header can claim more or less than the
// file holds: length 1000 with data_bytes 100 makes a file of 120 bytes. The 0x80 filling is
// silence in unsigned 8-bit data.
std::vector<uint8_t> file_with(uint8_t kind, uint8_t flags, uint16_t rate, int32_t length, int32_t frames,
                               size_t data_bytes) {
    SoundHeader h;
    h.kind = kind;
    h.flags = flags;
    h.rate = rate;
    h.length = length;
    h.frames = frames;
    std::vector<uint8_t> file(k_sound_header_bytes + data_bytes, 0x80);
    sound_header_to_bytes(h, file.data());
    return file;
}

TEST(SoundFileName, MatchesQvAndAtMostOneMoreCharacterInAnyCase) {
    // The extension must belong to the last path component and have its dot: "qv1" has none, and
    // in "dir.qv1/x" it is the folder's.
    struct Case {
        const char* path;
        bool sound;
    } cases[] = {{"x.qv", true},       {"X.QV1", true}, {"song.Qvz", true}, {"dir/a-b.qV9", true},
                 {"x.qv12", false},    {"x.wav", false}, {"x.q", false},     {"qv1", false},
                 {"dir.qv1/x", false}, {"x.vq1", false}};
    for (const Case& c : cases) EXPECT_EQ(tools::is_sound_file_name(c.path), c.sound) << c.path;
}

// The header as listen reads it back: `length` the data bytes, `frames` the
// frames, and the flags naming the encoding of the data.
TEST(MakeSoundFile, HeaderFieldsMatchTheData) {
    // 0x08 marks stereo and 0x02 marks 16-bit. With both, a frame takes 2 * 2 = 4 bytes, so 1001
    // frames make 4004 data bytes and a file of 4024.
    struct Case {
        int channels, bits;
        uint8_t flags;
        int frame_bytes;
    } cases[] = {{1, 8, 0x00, 1}, {2, 8, 0x08, 2}, {1, 16, 0x02, 2}, {2, 16, 0x0A, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        std::vector<uint8_t> file = tools::make_sound_file(audio_of(22050, c.channels, 1001, c.bits), c.bits);
        ASSERT_EQ(file.size(), size_t(k_sound_header_bytes + 1001 * c.frame_bytes));
        SoundHeader h = sound_header_from_bytes(file.data());
        EXPECT_EQ(h.kind, 1);
        EXPECT_EQ(h.flags, c.flags);
        EXPECT_EQ(h.rate, 22050);
        EXPECT_EQ(h.length, 1001 * c.frame_bytes);
        EXPECT_EQ(h.frames, 1001);
        EXPECT_EQ(h.data.seg, 0);
        EXPECT_EQ(h.data.off, 0);
        EXPECT_EQ(h.aux, 0u);
        // listen's loader must leave a well-formed header as it is.
        tools::SoundLayout l = tools::sound_layout(file);
        EXPECT_EQ(l.loaded_length, h.length);
        EXPECT_EQ(l.loaded_frames, h.frames);
    }
}

TEST(MakeSoundFile, EncodesUnsignedBytesAndSignedLittleEndianWords) {
    Audio a;
    a.rate_hz = 8000;
    a.channels = 1;
    // In 8 bits a sample s becomes 128 + 128 * s, rounded: -1/32768 gives 127.996 and so 128,
    // where truncation would give 127. In 16 bits it becomes 32768 * s: 127/128 gives 32512,
    // stored as 00 7F, and 1.0 is held at 32767.
    a.samples = {0.0f, -1.0f, 127.0f / 128.0f, 1.0f, -1.5f, -1.0f / 32768.0f};
    std::vector<uint8_t> eight = tools::make_sound_file(a, 8);
    std::vector<uint8_t> data8(eight.begin() + k_sound_header_bytes, eight.end());
    // Out-of-range samples clip rather than wrap round.
    EXPECT_EQ(data8, (std::vector<uint8_t>{128, 0, 255, 255, 0, 128}));
    std::vector<uint8_t> sixteen = tools::make_sound_file(a, 16);
    std::vector<uint8_t> data16(sixteen.begin() + k_sound_header_bytes, sixteen.end());
    EXPECT_EQ(data16, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF}));
}

// How a header that does not match its file is read: as listen loads it, or
// refused when there is no sound to make of it.
TEST(ReadSoundFile, MalformedHeaders) {
    // A short header, a wrong kind, a negative count or a rate with no timer is refused; a count
    // that is too large is cut, with a warning. Bytes left over after length bring no warning. In
    // the last row 400 bytes at 4 a frame cut 1000 frames to 100.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool ok;
        // Counts values over all channels, not frames: 100 stereo frames are 200 samples.
        size_t samples;
        bool warns;
        const char* error;
    } cases[] = {
        {"empty file", {}, false, 0, false, "shorter than the 20-byte header"},
        {"19 bytes", std::vector<uint8_t>(19, 1), false, 0, false, "shorter than the 20-byte header"},
        {"kind 2", file_with(2, 0, 8000, 100, 100, 100), false, 0, false, "kind is 2"},
        {"negative length", file_with(1, 0, 8000, -1, 100, 100), false, 0, false, "length -1"},
        {"negative frames", file_with(1, 0, 8000, 100, -5, 100), false, 0, false, "frames -5"},
        {"rate 0", file_with(1, 0, 0, 100, 100, 100), false, 0, false, "rate 0"},
        {"header only", file_with(1, 0, 8000, 0, 0, 0), true, 0, false, ""},
        {"well formed", file_with(1, 0, 8000, 100, 100, 100), true, 100, false, ""},
        {"length past the data", file_with(1, 0, 8000, 1000, 1000, 100), true, 100, true, ""},
        {"frames past the data", file_with(1, 0, 8000, 100, 500, 100), true, 100, true, ""},
        {"frames short of length", file_with(1, 0, 8000, 100, 40, 100), true, 40, true, ""},
        {"bytes after the length", file_with(1, 0, 8000, 50, 50, 100), true, 50, false, ""},
        {"rate with no timer, below", file_with(1, 0, 999, 100, 100, 100), false, 0, false,
         "rate 999 Hz is outside 1000..44100 Hz: the driver has no timer for it"},
        {"rate with no timer, above", file_with(1, 0, 44101, 100, 100, 100), false, 0, false, "rate 44101 Hz"},
        {"lowest rate with a timer", file_with(1, 0, 1000, 100, 100, 100), true, 100, false, ""},
        {"highest rate with a timer", file_with(1, 0, 44100, 100, 100, 100), true, 100, false, ""},
        {"16-bit, odd data", file_with(1, 0x02, 8000, 101, 50, 101), true, 50, true, ""},
        {"stereo 16-bit, frames cut to a quarter", file_with(1, 0x0A, 8000, 400, 1000, 400), true, 200, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that no samples or warnings carry over from the row before.
        Audio a;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_EQ(tools::read_sound_file(c.file, a, error, warnings), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(a.samples.size(), c.samples);
        EXPECT_EQ(!warnings.empty(), c.warns);
    }
}

TEST(SoundLayout, LowersLengthAndFramesAsTheLoaderDoes) {
    // 400 data bytes, stereo 16-bit: a frame bound of a quarter of the data.
    tools::SoundLayout l = tools::sound_layout(file_with(1, 0x0A, 8000, 9999, 9999, 400));
    EXPECT_EQ(l.data_bytes, 400);
    EXPECT_EQ(l.loaded_length, 400);
    EXPECT_EQ(l.loaded_frames, 100);
    EXPECT_EQ(l.play_bytes, 400);
    // A file of 20 bytes has no data; whatever the header claims is cut to it.
    tools::SoundLayout empty = tools::sound_layout(file_with(1, 0, 8000, 50, 50, 0));
    EXPECT_EQ(empty.loaded_length, 0);
    EXPECT_EQ(empty.loaded_frames, 0);
}

TEST(DescribeSoundFile, ShowsTheFieldsAndWhatListenMakesOfThem) {
    std::string text, error;
    // Length is past the data but frames is below its bound of 100, so the loaded line must change
    // the first to 400 and keep the second at 50.
    std::vector<uint8_t> file = file_with(1, 0x0A, 22050, 9999, 50, 400);
    ASSERT_TRUE(tools::describe_sound_file(file, int64_t(file.size()), text, error));
    for (const char* line : {"kind:    1 (sound)", "flags:   0x0A (stereo, 16-bit)", "rate:    22050 Hz",
                             "length:  9999 bytes", "frames:  50", "loaded:  length 400, frames 50",
                             "plays:   50 frames"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;

    // A kind that read_sound_file refuses is still described here; the 5-byte file below fails
    // because it holds no whole header.
    file = file_with(7, 0, 8000, 0, 0, 0);
    ASSERT_TRUE(tools::describe_sound_file(file, int64_t(file.size()), text, error));
    EXPECT_NE(text.find("kind:    7 (not a sound"), std::string::npos) << text;

    EXPECT_FALSE(tools::describe_sound_file(std::vector<uint8_t>(5, 1), 5, text, error));
    EXPECT_NE(error.find("shorter"), std::string::npos);
}

// From the header and the file's size alone: a file too big for the block
// DOS gives listen is never played, and a rate without a timer plays at the
// rate set before, whatever the header says.
TEST(DescribeSoundFile, SaysWhatListenWillDo) {
    struct Case {
        const char* what;
        uint16_t rate;
        // Passed apart from the bytes: the vector holds just the 20-byte header, so even the 640
        // KB row needs no data.
        int64_t file_bytes;
        const char* says;  // the line about what listen does
    } cases[] = {
        {"largest file listen loads", 8000, tools::k_largest_sound_file_bytes, "plays:   556972 frames, 69.621 s"},
        {"one byte more", 8000, tools::k_largest_sound_file_bytes + 1,
         "listen:  cannot load it: 556993 bytes, more than the 556992 bytes (about 544 KB) that listen can load"},
        {"640 KB", 22050, 640 * 1024, "listen:  cannot load it: 655360 bytes, more than the 556992 bytes"},
        {"1 Hz", 1, 1020,
         "listen:  plays 1000 frames at whatever rate was set before: rate 1 Hz is outside 1000..44100 Hz: the "
         "driver has no timer for it"},
        {"48000 Hz", 48000, 1020, "rate 48000 Hz is outside 1000..44100 Hz: the driver has no timer for it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The claimed 2^30 exceeds every size in the table, so file_bytes sets the frame count:
        // 1020 - 20 = 1000, and 556992 - 20 = 556972, which lasts 69.6215 s at 8000 Hz.
        std::vector<uint8_t> head = file_with(1, 0, c.rate, 1 << 30, 1 << 30, 0);
        std::string text, error;
        ASSERT_TRUE(tools::describe_sound_file(head, c.file_bytes, text, error)) << error;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // The colon matters: the 1 Hz row's "listen:  plays 1000 frames" must not count as a
        // "plays:" line.
        bool plays_on_time = std::string(c.says).rfind("plays:", 0) == 0;
        EXPECT_EQ(text.find("plays:") != std::string::npos, plays_on_time) << text;
    }
}

}  // namespace
