#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "soundunit/wav_writer.h"
#include "unit_bench.h"

namespace {

using soundunit::k_output_rate_hz;
using unit_test::k_sound_at;
using unit_test::TempDir;
using unit_test::UnitBench;

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The header of a 16-bit stereo PCM file at the output rate whose sizes
// agree with the file's; returns the samples.
std::vector<int16_t> check_wav(const std::vector<uint8_t>& f) {
    EXPECT_GE(f.size(), 44u);
    if (f.size() < 44) return {};
    EXPECT_EQ(std::memcmp(f.data(), "RIFF", 4), 0);
    EXPECT_EQ(get32(f, 4), f.size() - 8);
    EXPECT_EQ(std::memcmp(f.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(get32(f, 16), 16u);
    EXPECT_EQ(get16(f, 20), 1);  // PCM
    EXPECT_EQ(get16(f, 22), 2);
    EXPECT_EQ(get32(f, 24), uint32_t(k_output_rate_hz));
    EXPECT_EQ(get32(f, 28), uint32_t(k_output_rate_hz) * 4);
    EXPECT_EQ(get16(f, 32), 4);
    EXPECT_EQ(get16(f, 34), 16);
    EXPECT_EQ(std::memcmp(f.data() + 36, "data", 4), 0);
    EXPECT_EQ(get32(f, 40), f.size() - 44);
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < f.size(); i += 2) samples.push_back(int16_t(get16(f, i)));
    return samples;
}

TEST(WavWriter, FileIsValidAfterEachFixUpAndAtClose) {
    TempDir dir;
    std::string path = dir.file("out.wav");
    soundunit::WavWriter w;
    ASSERT_EQ(w.open(path), "");
    EXPECT_TRUE(check_wav(read_bytes(path)).empty());
    const int16_t frames[] = {1, -1, 32767, -32768, 256, 0};
    ASSERT_EQ(w.append(frames, 3), "");
    ASSERT_EQ(w.fix_header(), "");
    // As a killed writer leaves it.
    EXPECT_EQ(check_wav(read_bytes(path)), std::vector<int16_t>(frames, frames + 6));
    ASSERT_EQ(w.append(frames, 1), "");
    ASSERT_EQ(w.close(), "");
    std::vector<int16_t> expected(frames, frames + 6);
    expected.insert(expected.end(), {1, -1});
    EXPECT_EQ(check_wav(read_bytes(path)), expected);
}

TEST(WavWriter, FileThatCannotBeMadeIsAnError) {
    TempDir dir;
    soundunit::WavWriter w;
    EXPECT_NE(w.open(dir.file("missing/out.wav")), "");
    EXPECT_FALSE(w.is_open());
    auto output = soundunit::make_wav_output(dir.file("missing/out.wav"));
    UnitBench b;
    EXPECT_EQ(output->start(*b.unit), 0);
    EXPECT_NE(output->error(), "");
}

// Waits on the status listener, as a program idling in a key wait does.
struct EndWaiter {
    std::mutex mutex;
    std::condition_variable ended;
    bool woken = false;

    void listen_to(soundunit::SoundUnit& unit) {
        unit.set_status_listener([this] {
            std::lock_guard<std::mutex> guard(mutex);
            woken = true;
            ended.notify_all();
        });
    }

    // True when woken; the bound only keeps a broken unit from hanging the suite.
    bool wait() {
        std::unique_lock<std::mutex> lock(mutex);
        bool ok = ended.wait_for(lock, std::chrono::seconds(30), [this] { return woken; });
        woken = false;
        return ok;
    }
};

TEST(Outputs, WavOutputRecordsWhatPlaysInRealTime) {
    TempDir dir;
    std::string path = dir.file("unit.wav");
    UnitBench b;
    EndWaiter waiter;
    waiter.listen_to(*b.unit);
    auto output = soundunit::make_wav_output(path);
    ASSERT_EQ(output->start(*b.unit), 1);
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(400, 228));  // 50 ms
    b.play(k_sound_at);
    ASSERT_TRUE(waiter.wait());
    output->stop();
    EXPECT_EQ(output->error(), "");
    std::vector<int16_t> samples = check_wav(read_bytes(path));
    size_t loud = size_t(std::count(samples.begin(), samples.end(), int16_t(100 * 256)));
    EXPECT_NEAR(double(loud), 2.0 * 400 * k_output_rate_hz / 8000, 4.0);
    EXPECT_EQ(b.status().playing(), 0);
}

// The output's thread sleeps while the unit is idle, but a recording keeps
// that time as silence, so the sound played after it comes where it was heard.
TEST(Outputs, WavOutputKeepsTheIdleTimeAsSilence) {
    TempDir dir;
    std::string path = dir.file("idle.wav");
    UnitBench b;
    EndWaiter waiter;
    waiter.listen_to(*b.unit);
    auto output = soundunit::make_wav_output(path);
    ASSERT_EQ(output->start(*b.unit), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(400, 228));  // 50 ms
    b.play(k_sound_at);
    ASSERT_TRUE(waiter.wait());
    output->stop();
    std::vector<int16_t> samples = check_wav(read_bytes(path));
    auto first_loud = std::find(samples.begin(), samples.end(), int16_t(100 * 256));
    ASSERT_NE(first_loud, samples.end());
    // A stalled thread may drop a little of the silence, never most of it.
    EXPECT_GE(double(first_loud - samples.begin()) / 2 / k_output_rate_hz, 0.3);
    size_t loud = size_t(std::count(first_loud, samples.end(), int16_t(100 * 256)));
    EXPECT_NEAR(double(loud), 2.0 * 400 * k_output_rate_hz / 8000, 4.0);
}

// The program thread calls the unit and reads its status block while the
// output's thread renders: run under ThreadSanitizer.
TEST(Outputs, ProgramThreadAndOutputThreadShareTheUnit) {
    UnitBench b;
    EndWaiter waiter;
    waiter.listen_to(*b.unit);
    auto output = soundunit::make_null_output();
    ASSERT_EQ(output->start(*b.unit), 1);
    b.place_sound(k_sound_at, k_flag_stereo, 16000, std::vector<uint8_t>(800, 200));  // 25 ms
    b.place_sound(unit_test::k_other_sound_at, 0, 16000, std::vector<uint8_t>(400, 60));
    for (int round = 0; round < 4; ++round) {
        b.call(k_fn_set_level, uint8_t(30 * round));
        b.play(unit_test::k_other_sound_at, 3, 2);
        b.play(k_sound_at, 255);
        EXPECT_NE(b.status().playing(), 0);
        b.call(k_fn_set_repeat, 0, 1);
        b.call(k_fn_set_repeat, 1, 1);
        b.call(k_fn_voice_control, 0, 64);
        ASSERT_TRUE(waiter.wait()) << round;
        EXPECT_EQ(b.status().playing(), 0);
    }
    b.play(k_sound_at, 255);
    b.call(k_fn_enable_output, 0);
    output->stop();
    EXPECT_EQ(b.status().playing(), 0);
}

}  // namespace
