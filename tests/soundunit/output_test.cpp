#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "soundunit/state_file.h"
#include "soundunit/wav_writer.h"
#include "support/status_waiter.h"
#include "unit_machine.h"

namespace {

using namespace driver;

using soundunit::k_output_rate_hz;
using unit_test::k_sound_at;
using unit_test::TempDir;
using unit_test::UnitMachine;

// The file as libsndfile reads it, which checks the writer independently: a
// 16-bit stereo PCM WAV file at the output rate whose data size agrees with
// the file's. Returns the samples.
std::vector<int16_t> check_wav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return {};
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, k_output_rate_hz);
    std::vector<int16_t> samples(size_t(info.frames) * 2);
    EXPECT_EQ(sf_readf_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    EXPECT_EQ(uintmax_t(info.frames) * 4 + 44, std::filesystem::file_size(path));
    return samples;
}

TEST(WavWriter, FileIsValidAfterEachFixUpAndAtClose) {
    TempDir dir;
    std::string path = dir.file("out.wav");
    soundunit::WavWriter w;
    ASSERT_EQ(w.open(path), "");
    EXPECT_TRUE(check_wav(path).empty());
    const int16_t frames[] = {1, -1, 32767, -32768, 256, 0};
    ASSERT_EQ(w.append(frames, 3), "");
    ASSERT_EQ(w.fix_header(), "");
    // As a killed writer leaves it.
    EXPECT_EQ(check_wav(path), std::vector<int16_t>(frames, frames + 6));
    ASSERT_EQ(w.append(frames, 1), "");
    ASSERT_EQ(w.close(), "");
    std::vector<int16_t> expected(frames, frames + 6);
    expected.insert(expected.end(), {1, -1});
    EXPECT_EQ(check_wav(path), expected);
}

// The header byte for byte: a reader may trust any field, and libsndfile
// does not look at all of them (the byte rate, the block alignment).
TEST(WavWriter, HeaderBytesAreExact) {
    uint8_t h[soundunit::k_wav_header_bytes];
    soundunit::wav_header(400, h);
    const uint8_t expected[44] = {
        'R', 'I', 'F', 'F', 0xB4, 0x01, 0x00, 0x00,  // 400 + 36 bytes follow
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0,                                 // the format chunk's size
        1, 0, 2, 0,                                  // PCM, two channels
        0x44, 0xAC, 0x00, 0x00,                      // 44100 frames a second
        0x10, 0xB1, 0x02, 0x00,                      // 176400 bytes a second
        4, 0, 16, 0,                                 // 4 bytes a frame (the block alignment), 16 bits
        'd', 'a', 't', 'a', 0x90, 0x01, 0x00, 0x00,  // 400 bytes of samples
    };
    ASSERT_EQ(sizeof h, sizeof expected);
    EXPECT_EQ(std::vector<uint8_t>(h, h + sizeof h), std::vector<uint8_t>(expected, expected + sizeof expected));
}

TEST(WavWriter, FileThatCannotBeMadeIsAnError) {
    TempDir dir;
    soundunit::WavWriter w;
    EXPECT_NE(w.open(dir.file("missing/out.wav")), "");
    EXPECT_FALSE(w.is_open());
    auto output = soundunit::make_wav_output(dir.file("missing/out.wav"));
    UnitMachine b;
    EXPECT_EQ(output->start(*b.unit), 0);
    EXPECT_NE(output->error(), "");
}

// A 50 ms sound played after some idle time: the output's thread sleeps
// while the unit is idle, but a recording keeps that time as silence, so the
// sound comes where it was heard, and whole.
TEST(Outputs, WavOutputRecordsWhatPlaysInRealTime) {
    struct Case {
        int idle_ms;
        double least_lead_s;  // a stalled thread may drop a little of the silence, never most of it
    } cases[] = {{0, 0.0}, {500, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle_ms);
        TempDir dir;
        std::string path = dir.file("unit.wav");
        UnitMachine b;
        support::StatusWaiter waiter(*b.unit);
        auto output = soundunit::make_wav_output(path);
        ASSERT_EQ(output->start(*b.unit), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.idle_ms));
        b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(400, 228));
        b.play(k_sound_at);
        ASSERT_TRUE(waiter.wait());
        output->stop();
        EXPECT_EQ(output->error(), "");
        EXPECT_EQ(b.status().playing(), 0);
        std::vector<int16_t> samples = check_wav(path);
        auto first_loud = std::find(samples.begin(), samples.end(), int16_t(100 * 256));
        ASSERT_NE(first_loud, samples.end());
        EXPECT_GE(double(first_loud - samples.begin()) / 2 / k_output_rate_hz, c.least_lead_s);
        size_t loud = size_t(std::count(first_loud, samples.end(), int16_t(100 * 256)));
        EXPECT_NEAR(double(loud), 2.0 * 400 * k_output_rate_hz / 8000, 4.0);
    }
}

// The program thread calls the unit and reads its status block while the
// output's thread renders: run under ThreadSanitizer.
class NullOutputs : public ::testing::TestWithParam<soundunit::NullStart> {};

TEST_P(NullOutputs, ProgramThreadAndOutputThreadShareTheUnit) {
    UnitMachine b;
    support::StatusWaiter waiter(*b.unit);
    auto output = soundunit::make_null_output(GetParam());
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

INSTANTIATE_TEST_SUITE_P(BothStarts, NullOutputs,
                         ::testing::Values(soundunit::NullStart::now, soundunit::NullStart::at_first_sound));

int threads_of_this_process() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A sanitizer starts a helper thread of its own with a process's first
// thread; one started and ended first, so that counts see the output's alone.
void start_the_sanitizers_threads() { std::thread([] {}).join(); }

// A program that plays nothing starts no thread: calls that need no sound
// leave the output waiting; the first voice starts it, and that voice is
// heard in full and ends on time. Stopping a waiting output is at once.
TEST(Outputs, NullOutputStartsItsThreadAtTheFirstSound) {
    start_the_sanitizers_threads();
    {
        UnitMachine b;
        auto output = soundunit::make_null_output(soundunit::NullStart::at_first_sound);
        const int before = threads_of_this_process();
        ASSERT_EQ(output->start(*b.unit), 1);
        b.call(k_fn_set_timer, 10);
        b.call(k_fn_enable_output, 1);
        EXPECT_EQ(threads_of_this_process(), before);
        output->stop();
        EXPECT_EQ(output->error(), "");
    }
    UnitMachine b;
    support::StatusWaiter waiter(*b.unit);
    auto output = soundunit::make_null_output(soundunit::NullStart::at_first_sound);
    const int before = threads_of_this_process();
    ASSERT_EQ(output->start(*b.unit), 1);
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(800, 200));  // 100 ms
    const auto started = std::chrono::steady_clock::now();
    b.play(k_sound_at);
    EXPECT_EQ(threads_of_this_process(), before + 1);
    EXPECT_NE(b.status().playing(), 0);
    ASSERT_TRUE(waiter.wait());
    EXPECT_EQ(b.status().playing(), 0);
    // Paced by the clock: not over before its own length.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(95));
    output->stop();
}

}  // namespace

namespace {

// What the unit's hand-off listener saw: the process's threads at each call.
struct HandOffs {
    std::vector<int> threads;
    int calls() const { return int(threads.size()); }
};

void listen_for_hand_offs(soundunit::SoundUnit& unit, HandOffs& seen) {
    unit.set_hand_off_listener([&seen] { seen.threads.push_back(threads_of_this_process()); });
}

// The host shows its frame at the hand-off listener, so the listener must
// come before any other thread of the unit runs for the call: before the
// output's thread starts at the first sound, and before the level keeper's
// thread starts at the first change of the level. A call that hands off
// nothing does not call it.
TEST(Outputs, HandOffListenerComesBeforeTheThreadsACallStarts) {
    start_the_sanitizers_threads();
    TempDir dir;
    UnitMachine b(unit_test::options_with([&](soundunit::UnitOptions& o) { o.state_dir = dir.path(); }));
    support::StatusWaiter waiter(*b.unit);
    auto output = soundunit::make_null_output(soundunit::NullStart::at_first_sound);
    const int before = threads_of_this_process();
    ASSERT_EQ(output->start(*b.unit), 1);
    HandOffs seen;
    listen_for_hand_offs(*b.unit, seen);

    b.call(k_fn_set_timer, 10);
    EXPECT_EQ(seen.calls(), 0);

    b.call(k_fn_set_level, 50);  // the keeper's thread starts
    ASSERT_EQ(seen.calls(), 1);
    EXPECT_EQ(seen.threads[0], before);
    EXPECT_EQ(threads_of_this_process(), before + 1);

    b.call(k_fn_set_level, 60);  // gathered with the change before: its thread needs no word
    EXPECT_EQ(seen.calls(), 1);

    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(400, 200));  // 50 ms
    b.play(k_sound_at);  // the output's thread starts
    ASSERT_GE(seen.calls(), 2);
    EXPECT_EQ(seen.threads[1], before + 1);
    EXPECT_EQ(threads_of_this_process(), before + 2);
    ASSERT_TRUE(waiter.wait());
    EXPECT_EQ(b.status().playing(), 0);

    b.unit->set_hand_off_listener(nullptr);
    output->stop();
    b.unit->flush_state();
    EXPECT_EQ(soundunit::load_level(dir.path()), 60);
}

// A sound started again while it plays ends later, not sooner: the
// output's thread, asleep until the first one would end, is left asleep
// (nothing is handed off), and still ends the sound and wakes the program.
// Right after a start the thread may not be asleep yet, so the restarts are
// tried a little apart until one finds it asleep.
TEST(Outputs, SoundStartedAgainWhileItPlaysLeavesTheSleepingThreadAlone) {
    UnitMachine b;
    support::StatusWaiter waiter(*b.unit);
    auto output = soundunit::make_null_output(soundunit::NullStart::now);
    ASSERT_EQ(output->start(*b.unit), 1);
    HandOffs seen;
    listen_for_hand_offs(*b.unit, seen);
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(8000, 200));  // a second
    b.play(k_sound_at);
    bool left_asleep = false;
    for (int attempt = 0; attempt < 50 && !left_asleep; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        int calls = seen.calls();
        b.call(k_fn_start_voice, 0, k_repeat_once);
        left_asleep = seen.calls() == calls;
    }
    EXPECT_TRUE(left_asleep);
    EXPECT_NE(b.status().playing(), 0);

    // A shorter sound in its place ends sooner: the thread hears of it, and
    // it ends on time.
    b.place_sound(k_sound_at, 0, 8000, std::vector<uint8_t>(400, 200));
    int calls = seen.calls();
    b.play(k_sound_at);
    EXPECT_GT(seen.calls(), calls);
    ASSERT_TRUE(waiter.wait());
    EXPECT_EQ(b.status().playing(), 0);
    b.unit->set_hand_off_listener(nullptr);
    output->stop();
}

}  // namespace
