/*
 * Checks two folders of generated sound files on disk against the functions that generate them and
 * against the rules their headers must meet. Three tests load a folder through
 * sound_files_in_folder, which pairs each name with its raw bytes and decoded header, and then
 * judge the result as a whole or file by file. The others compare the folders with fresh generator
 * output, decode one loop to measure its join, or convert sounds to WAV and back. The folders must
 * be filled before the tests run, since nothing here creates them; the conversions write to a
 * scratch folder.
 */
#include "tools/demo_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "tools/audio.h"
#include "tools/convert.h"
#include "tools/sound_file.h"
#include "tools_test_support.h"

namespace {

using namespace driver;

using namespace tools_test;

const fs::path k_sounds = fs::path(QUAVOX_SAMPLES_DIR) / "sounds";
const fs::path k_diskette_sounds = fs::path(QUAVOX_SAMPLES_DIR) / "diskette-sounds";

// Both sets the build makes: what `make demo` plays, and the diskettes' own.
struct SoundSet {
    fs::path folder;
    // Returns the complete set of files that `folder` must hold, so a test can compare the two
    // name by name and byte by byte.
    std::vector<tools::DemoFile> (*make)();
};
const SoundSet k_sets[] = {{k_sounds, tools::make_demo_files}, {k_diskette_sounds, tools::make_diskette_files}};

// Accepts one to eight characters, a single dot and at most three more, with no lowercase letter
// or space. For "DRUMLOOP.QV1" the dot is at 8 and 12 - 8 - 1 = 3 characters follow, so it just
// passes. A name without a dot fails.
bool is_upper_dos_name(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.size() - dot - 1 > 3) return false;
    // The cast matters: std::islower is undefined for a negative value, which a plain char can
    // hold.
    for (char c : name)
        if (std::islower(static_cast<unsigned char>(c)) || c == ' ') return false;
    return name.find('.', dot + 1) == std::string::npos;
}

struct DemoSound {
    std::string name;
    std::vector<uint8_t> bytes;
    SoundHeader header;
};

// The order of the result is whatever the directory iterator gives, so callers must not depend on
// it.
std::vector<DemoSound> sound_files_in_folder(const fs::path& folder = k_sounds) {
    std::vector<DemoSound> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !tools::is_sound_file_name(name)) continue;
        DemoSound s{name, read_bytes(e.path().string()), {}};
        // A file shorter than a header, such as an empty one, keeps the header made by {}. Callers
        // therefore test for empty bytes before they trust the header fields.
        if (s.bytes.size() >= size_t(k_sound_header_bytes)) s.header = sound_header_from_bytes(s.bytes.data());
        out.push_back(std::move(s));
    }
    return out;
}

// Every sound file reads back with a header that matches its data exactly, in
// a form the emulated PC can hold.
TEST(DemoSounds, HeadersMatchTheirData) {
    for (const SoundSet& set : k_sets) {
        std::vector<DemoSound> files = sound_files_in_folder(set.folder);
        // Without this an empty folder would pass, as the loop below would check nothing.
        ASSERT_FALSE(files.empty()) << "no demo sounds in " << set.folder;
        for (const DemoSound& f : files) {
            SCOPED_TRACE(set.folder.filename().string() + "/" + f.name);
            EXPECT_TRUE(is_upper_dos_name(f.name));
            EXPECT_LT(f.bytes.size(), 300u * 1024);
            // Empty files and files of another kind are held to the name and size rules above, but
            // have no sound fields to check.
            if (f.bytes.empty() || f.header.kind != 1) continue;
            const SoundHeader& h = f.header;
            int channels = (h.flags & k_flag_stereo) ? 2 : 1;
            int bytes_per_sample = (h.flags & k_flag_16bit) ? 2 : 1;
            int64_t data_bytes = int64_t(f.bytes.size()) - k_sound_header_bytes;
            EXPECT_EQ(h.flags & ~(k_flag_stereo | k_flag_16bit), 0);
            EXPECT_GE(h.rate, 8000);
            EXPECT_LE(h.rate, 44100);
            EXPECT_EQ(h.length, data_bytes);
            // Ties three header fields to the file's size: 1000 frames of 16-bit stereo need 1000
            // * 2 * 2 = 4000 bytes after the header.
            EXPECT_EQ(h.frames * channels * bytes_per_sample, data_bytes);
            EXPECT_EQ(machine::linear(h.data), 0u);
            EXPECT_EQ(h.aux, 0u);

            tools::Audio a;
            std::string error;
            std::vector<std::string> warnings;
            ASSERT_TRUE(tools::read_sound_file(f.bytes, a, error, warnings)) << error;
            EXPECT_TRUE(warnings.empty());
            // Pure silence would satisfy all the header checks above; only the peak shows that
            // something can be heard.
            float peak = 0;
            for (float s : a.samples) peak = std::max(peak, std::fabs(s));
            EXPECT_GT(peak, 0.3f) << "too quiet";
        }
    }
}

// What listen's catalogue should meet in the demo folder.
TEST(DemoSounds, CoverWhatListenShows) {
    std::vector<DemoSound> files = sound_files_in_folder();
    std::set<std::string> names;
    std::set<int> widths, channel_counts;
    // `lowest` starts above any rate, so the first sound replaces it. With no sounds at all it
    // stays there and the check against 8000 fails.
    int sounds = 0, empty = 0, not_sounds = 0, lowest = 1 << 30, highest = 0;
    for (const DemoSound& f : files) {
        names.insert(f.name);
        if (f.bytes.empty()) {
            ++empty;
            continue;
        }
        if (f.header.kind != 1) {
            ++not_sounds;
            continue;
        }
        ++sounds;
        widths.insert((f.header.flags & k_flag_16bit) ? 16 : 8);
        channel_counts.insert((f.header.flags & k_flag_stereo) ? 2 : 1);
        lowest = std::min(lowest, int(f.header.rate));
        highest = std::max(highest, int(f.header.rate));
    }
    EXPECT_GE(sounds, 12);
    EXPECT_GT(sounds + not_sounds, 10) << "the list must scroll";
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(not_sounds, 1);
    EXPECT_EQ(widths, (std::set<int>{8, 16}));
    EXPECT_EQ(channel_counts, (std::set<int>{1, 2}));
    EXPECT_EQ(lowest, 8000);
    EXPECT_EQ(highest, 44100);
    for (const char* name : {"SONG.QV1", "SONG.QV2", "SONGS.QV1", "A-B.QV1", "A.QV1", "DRUMLOOP.QV1", "HELLO.QV1"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // The length test comes first because n.size() - 3 would wrap around for a shorter name.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.size() > 3 && n.substr(n.size() - 3) == ".QV"; }))
        << "a name with the bare .QV extension";
}

// The build ran the generator as it now is: the folder holds what it makes.
TEST(DemoSounds, FolderHoldsWhatTheGeneratorMakes) {
    for (const SoundSet& set : k_sets) {
        SCOPED_TRACE(set.folder);
        // Comparing whole sets catches both a missing file and a stale sound file that the
        // generator no longer makes.
        std::set<std::string> expected, present;
        for (const tools::DemoFile& f : set.make()) {
            expected.insert(f.name);
            EXPECT_EQ(read_bytes((set.folder / f.name).string()), f.bytes) << f.name;
        }
        for (const auto& e : fs::directory_iterator(set.folder)) {
            std::string name = e.path().filename().string();
            if (tools::is_sound_file_name(name) || name == "ABOUT.TXT") present.insert(name);
        }
        EXPECT_EQ(present, expected);
    }
}

// The diskettes' set is smaller, and still shows each kind of sound that
// listen tells apart, a loop and panning among them.
TEST(DemoSounds, DisketteSetKeepsEveryKindAtRatesA386Plays) {
    std::set<int> widths, channel_counts;
    std::set<std::string> names;
    int64_t bytes = 0;
    for (const DemoSound& f : sound_files_in_folder(k_diskette_sounds)) {
        names.insert(f.name);
        bytes += int64_t(f.bytes.size());
        // Nothing is skipped here, unlike in the demo folder: each file of this set must be a
        // sound.
        ASSERT_EQ(f.header.kind, 1) << f.name;
        widths.insert((f.header.flags & k_flag_16bit) ? 16 : 8);
        channel_counts.insert((f.header.flags & k_flag_stereo) ? 2 : 1);
        EXPECT_LE(f.header.rate, 22050u) << f.name;
    }
    EXPECT_EQ(widths, (std::set<int>{8, 16}));
    EXPECT_EQ(channel_counts, (std::set<int>{1, 2}));
    for (const char* name : {"DRUMLOOP.QV1", "PINGPONG.QV1", "TICKTOCK.QV1", "SONG.QV2", "BELL.QV"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_GT(names.size(), 10u) << "listen's list must scroll";
    EXPECT_LT(bytes, 600 * 1000) << "room for the programs and drivers within 730 Kbytes";
}

// Played with loop on, the drum loop's end runs into its start: the step
// across the join is no larger than the steps inside the loop.
TEST(DemoSounds, DrumLoopJoinsWithoutAClick) {
    for (const SoundSet& set : k_sets) {
        SCOPED_TRACE(set.folder);
        tools::Audio a;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(tools::read_sound_file(read_bytes((set.folder / "DRUMLOOP.QV1").string()), a, error, warnings))
            << error;
        // The steps below are differences between neighbouring samples, which in interleaved
        // stereo would compare left with right.
        ASSERT_EQ(a.channels, 1);
        std::vector<float> steps;
        for (size_t i = 1; i < a.samples.size(); ++i) steps.push_back(std::fabs(a.samples[i] - a.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile, so the sharpest one percent of steps cannot loosen the limit. With
        // 1000 steps it is the sorted element 990.
        float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(a.samples.front() - a.samples.back()), typical);
        // Something sounds at the very end: the tail runs on into the start.
        float tail = 0;
        // Needs at least 200 samples, since the start index is unsigned. A loop that faded to
        // silence at both ends would pass the join check above, but not this one.
        for (size_t i = a.samples.size() - 200; i < a.samples.size(); ++i)
            tail = std::max(tail, std::fabs(a.samples[i]));
        EXPECT_GT(tail, 0.01f);
    }
}

// Every sound converts to WAV and back to the same bytes.
class DemoRoundTrip : public ScratchFolder {};

// No options are given, so rate, sample width and channels must all carry over for the bytes,
// header included, to match. Both scratch names are reused for each sound.
TEST_F(DemoRoundTrip, EverySoundSurvivesWavAndBack) {
    for (const DemoSound& f : sound_files_in_folder()) {
        if (f.bytes.empty() || f.header.kind != 1) continue;
        SCOPED_TRACE(f.name);
        std::string source = (k_sounds / f.name).string();
        // Must stop the test on failure: x.wav may still be there from the previous sound, and the
        // next step would convert that.
        ASSERT_EQ(tools::convert_file(source, path("x.wav"), {}).code, tools::ExitCode::ok);
        ASSERT_EQ(tools::convert_file(path("x.wav"), path("X.QV1"), {}).code, tools::ExitCode::ok);
        EXPECT_EQ(read_bytes(path("X.QV1")), f.bytes);
    }
}

}  // namespace
