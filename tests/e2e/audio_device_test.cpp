// What reaches the host's audio device: SDL's `disk` driver writes the raw
// samples it is given to a file, so they can be compared with the unit's WAV
// output of the same play, and a file that cannot be written loses the device.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace {

using harness::Key;
using harness::Program;
using Env = std::vector<std::pair<std::string, std::string>>;

// 0.2 s at 11025 Hz, as the probe's "play" plays it, at 44.1 kHz.
constexpr size_t k_sound_frames = 8820;

Env disk_device(const std::string& file) {
    return {{"QUAVOX_AUDIO", "auto"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}};
}

// Interleaved stereo 16-bit samples as the device got them (native order).
std::vector<int16_t> raw_samples(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
    return samples;
}

std::vector<int16_t> wav_samples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return {};
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    std::vector<int16_t> samples(size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

// From the sound's first frame to the end (no frame of the probe's sound is
// silence).
std::vector<int16_t> from_first_sound(const std::vector<int16_t>& samples) {
    auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    size_t at = size_t(first - samples.begin()) & ~size_t(1);
    return std::vector<int16_t>(samples.begin() + long(at), samples.end());
}

bool silent_after_sound(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin() + long(k_sound_frames * 2), samples.end(), [](int16_t s) { return s == 0; });
}

TEST(AudioDevice, GetsTheSamplesTheWavOutputGetsForTheSamePlay) {
    support::TempFolder folder;
    const std::string raw = folder.at("device.raw").string();
    const std::string wav = folder.at("unit.wav").string();
    for (const Env& env : {disk_device(raw), Env{{"QUAVOX_AUDIO", "wav:" + wav}}}) {
        Program p("harness_probe", {.args = {"play"}, .env = env, .terminal = false, .close_input = false});
        ASSERT_TRUE(p.wait_exit());
        EXPECT_EQ(p.exit_code(), 0);
        EXPECT_EQ(p.errors(), "");
    }
    std::vector<int16_t> device = from_first_sound(raw_samples(folder.read_file("device.raw")));
    std::vector<int16_t> recorded = from_first_sound(wav_samples(wav));
    ASSERT_GE(device.size(), k_sound_frames * 2);
    ASSERT_GE(recorded.size(), k_sound_frames * 2);
    EXPECT_NE(device[0], device[8]);  // a ramp, not a constant
    EXPECT_TRUE(std::equal(device.begin(), device.begin() + long(k_sound_frames * 2), recorded.begin()));
    EXPECT_TRUE(silent_after_sound(device));
    EXPECT_TRUE(silent_after_sound(recorded));
}

// The device is lost at its first write: said once, at the end, and the
// sound still takes its time and ends.
TEST(AudioDevice, LostDeviceIsToldOnceAndTheSoundStillEnds) {
    Program p("harness_probe", {.args = {"play"}, .env = disk_device("/dev/full"), .terminal = false,
                                .close_input = false});
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    int took_ms = -1;
    ASSERT_EQ(std::sscanf(p.output().c_str(), "played in %d ms", &took_ms), 1) << p.output();
    EXPECT_GE(took_ms, 150);  // paced by the device's clock, not rendered at once
    std::string errors = p.errors();
    EXPECT_EQ(errors, "harness_probe: the audio device was lost while the program ran; the sounds after that were "
                      "silent\n");
}

// A program that plays nothing leaves the host's audio device closed and
// says nothing about it; the slider's tone opens it.
TEST(AudioDevice, OpenedOnlyWhenAProgramPlaysSomething) {
    struct Case {
        const char* program;
        std::vector<std::string> args;
        bool terminal;
        bool plays;
    } cases[] = {
        {"volume", {"12"}, false, false},
        {"install", {}, false, false},
        {"volume", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        support::TempFolder folder;
        folder.make_folder("c");
        const std::string raw = folder.at("device.raw").string();
        for (const char* driver : {"disk", "no-such-driver"}) {
            Env env = disk_device(raw);
            env[1].second = driver;
            env.push_back({"QUAVOX_DRIVE_C", folder.at("c").string()});
            Program p(c.program, {.args = c.args, .env = env, .terminal = c.terminal});
            if (c.plays) {
                ASSERT_TRUE(p.wait_for_text("MASTER  VOLUME")) << p.screen_text();
                p.send(Key::enter);  // plays the tone
                ASSERT_TRUE(p.wait_until([&] { return std::string(driver) != "disk" || folder.exists("device.raw"); }));
                p.send(Key::esc);
            }
            ASSERT_TRUE(p.wait_exit()) << p.screen_text();
            std::string errors = p.errors();
            if (std::string(driver) == "disk") {
                EXPECT_EQ(folder.exists("device.raw"), c.plays);
                EXPECT_EQ(errors, "");
            } else {
                EXPECT_EQ(errors.find("audio device") != std::string::npos, c.plays) << errors;
            }
        }
    }
}

// No device at the first sound: said at once on the notice row, which
// stays through the program's changes elsewhere for a few seconds and then
// gives the row back; said once more when the terminal is put back.
TEST(AudioDevice, NoDeviceIsToldAtOnceOnTheScreen) {
    using clock = std::chrono::steady_clock;
    support::TempFolder state;
    Env env = disk_device(state.at("device.raw").string());
    env[1].second = "no-such-driver";
    env.push_back({"QUAVOX_STATE", state.str()});
    Program p("volume", {.env = env});
    ASSERT_TRUE(p.wait_for_text("MASTER  VOLUME")) << p.screen_text();
    auto noticed = [&] {
        return p.row_text(25).find(" no audio device; carrying on without sound (") == 0 && p.cell(25, 2).bg == 7;
    };
    EXPECT_FALSE(noticed());
    p.send(Key::enter);  // the tone
    ASSERT_TRUE(p.wait_until(noticed, 5)) << p.screen_text();
    auto shown_at = clock::now();

    const std::string slider = p.screen_text();
    p.send(Key::down);  // the slider moves under the notice
    ASSERT_TRUE(p.wait_until([&] { return p.screen_text() != slider; })) << p.screen_text();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(noticed()) << p.screen_text();

    ASSERT_TRUE(p.wait_until([&] { return p.row_text(25).find("Quavox") != std::string::npos; }, 10))
        << p.screen_text();
    EXPECT_GE(clock::now() - shown_at, std::chrono::seconds(2));
    EXPECT_EQ(p.cell(25, 1).fg, 14);  // the program's own row, in its colours
    p.send(Key::esc);
    ASSERT_TRUE(p.wait_exit());
    EXPECT_EQ(p.exit_code(), 0);
    EXPECT_EQ(p.unrestored(), "");
    EXPECT_EQ(acceptance::count_of(p.errors(), "volume: no audio device; carrying on without sound ("), 1) << p.errors();
}

}  // namespace
