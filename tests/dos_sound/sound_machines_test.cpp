// Heard on DOS: demo sounds and VOLUME's tone played through QUAVOX.COM in
// DOSBox, whose mixer output is captured headless, against the emulated
// unit's WAV output of the same script (PLAYCK, play_script.h): the same
// duration within one buffer, envelopes that follow each other in each
// channel, the same left/right balance, a looped sound repeating, the
// tone at its pitch; on a DSP 4 card and on a DSP 3 one. The emulated
// unit's side is what its WAV output (QUAVOX_AUDIO=wav:FILE) writes,
// taken from the unit unpaced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dosbox.h"
#include "pc/machine.h"
#include "programs/play_script.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_rate_hz = dostest::k_capture_rate_hz;
// Envelopes in steps of 5 ms, each the loudness of the 20 ms around it,
// so that a click shorter than a step counts the same wherever it falls.
constexpr int k_window_frames = k_rate_hz / 200;
constexpr int k_smooth_windows = 4;

struct Sound {
    std::vector<int16_t> samples;  // interleaved stereo at k_rate_hz
};

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Sound from_bytes(const std::string& bytes, size_t skip) {
    Sound s;
    if (bytes.size() <= skip) return s;
    s.samples.resize((bytes.size() - skip) / 2);
    std::memcpy(s.samples.data(), bytes.data() + skip, s.samples.size() * 2);
    return s;
}

// RMS per step of one channel (0 left, 1 right).
std::vector<double> envelope(const Sound& s, int channel) {
    std::vector<double> env;
    size_t frames = s.samples.size() / 2;
    for (size_t w = 0; w + k_window_frames <= frames; w += k_window_frames) {
        double sum = 0;
        for (size_t f = w; f < w + k_window_frames; ++f) {
            double v = s.samples[f * 2 + size_t(channel)];
            sum += v * v;
        }
        env.push_back(sum / k_window_frames);
    }
    std::vector<double> smooth(env.size());
    for (size_t i = 0; i < env.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < size_t(k_smooth_windows) && i + k < env.size(); ++k) sum += env[i + k];
        smooth[i] = std::sqrt(sum / k_smooth_windows);
    }
    return smooth;
}

// The windows from the first to the last that sound (above a tenth of the
// loudest of either channel).
struct Span {
    int first = -1;
    int last = -1;
    double seconds() const { return double(last - first + 1) * k_window_frames / k_rate_hz; }
};
Span sounding(const std::vector<double>& left, const std::vector<double>& right) {
    double loudest = 0;
    for (size_t i = 0; i < left.size(); ++i) loudest = std::max({loudest, left[i], right[i]});
    Span s;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::max(left[i], right[i]) < loudest / 10) continue;
        if (s.first < 0) s.first = int(i);
        s.last = int(i);
    }
    return s;
}

double correlation(const std::vector<double>& a, int a_first, const std::vector<double>& b, int b_first, int n) {
    double ma = 0, mb = 0;
    for (int i = 0; i < n; ++i) {
        ma += a[size_t(a_first + i)];
        mb += b[size_t(b_first + i)];
    }
    ma /= n;
    mb /= n;
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i) {
        double x = a[size_t(a_first + i)] - ma, y = b[size_t(b_first + i)] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    if (aa == 0 || bb == 0) return aa == bb ? 1.0 : 0.0;
    return ab / std::sqrt(aa * bb);
}

// -1 all left .. 1 all right, by the loudest step of each channel: the
// resampling dulls a click differently from a tone, but its loudest
// moment the same on both sides.
double balance(const std::vector<double>& left, const std::vector<double>& right) {
    double l = 0, r = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        l = std::max(l, left[i]);
        r = std::max(r, right[i]);
    }
    return l + r > 0 ? (r - l) / (r + l) : 0.0;
}

// The left channel's pitch over the span, from its rising zero crossings.
double pitch_hz(const Sound& s, const Span& span) {
    size_t from = size_t(span.first) * k_window_frames, to = size_t(span.last + 1) * k_window_frames;
    int rising = 0;
    size_t first = 0, last = 0;
    for (size_t f = from + 1; f < to && f < s.samples.size() / 2; ++f) {
        if (s.samples[(f - 1) * 2] < 0 && s.samples[f * 2] >= 0) {
            if (rising == 0) first = f;
            last = f;
            ++rising;
        }
    }
    return rising < 2 ? 0.0 : double(rising - 1) * k_rate_hz / double(last - first);
}

std::vector<std::string> args_of(const std::string& line) {
    std::vector<std::string> args;  // after the program's name
    std::istringstream in(line);
    for (std::string w; in >> w;) args.push_back(w);
    return args;
}

// The script on the emulated PC, its sound file on D:, and what the unit
// plays: the samples its WAV output would write, pulled as that output
// pulls them but unpaced, so that a loaded machine drops none. Only what
// is played while a voice sounds is kept (the silence around is not
// compared).
Sound play_on_host(const std::string& arguments, const std::string& file) {
    support::TestMachine t;
    support::TempFolder& d = t.mount_temp(3);
    if (!file.empty()) fs::copy_file(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / file, d.at(file));
    soundunit::UnitOptions options;
    options.holds_host_output = false;
    Sound played;
    soundunit::SoundUnit unit(t.machine, options);
    std::atomic<bool> done{false};
    std::thread output([&] {
        constexpr int k_block_frames = 256;
        std::vector<int16_t> block(size_t(k_block_frames) * 2);
        while (!done) {
            if (unit.idle()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            unit.render(block.data(), k_block_frames);
            played.samples.insert(played.samples.end(), block.begin(), block.end());
        }
    });
    int code = pc::run_program(
        t.machine, [](machine::Machine& m, int argc, char** argv) { return play_script::run(m, argc, argv, false); },
        args_of(arguments));
    done = true;
    output.join();
    EXPECT_EQ(code, 0) << t.frontend.output;
    // Silence after, as the card's capture has.
    played.samples.resize(played.samples.size() + size_t(k_rate_hz) / 2 * 2, 0);
    return played;
}

Sound play_in_dosbox(const std::string& arguments, const std::string& file, const std::string& sbtype) {
    support::TempFolder out;
    dostest::DosBoxRun run;
    run.program = dostest::dos_program("PLAYCK.EXE");
    run.arguments = arguments;
    run.files = {dostest::dos_program("QUAVOX.COM")};
    if (!file.empty()) run.files.push_back((fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / file).string());
    run.before = {"QUAVOX.COM"};
    run.start_drive = 'D';
    run.sbtype = sbtype;
    run.sound_file = out.at("dosbox.raw").string();
    dostest::DosBoxResult r = dostest::run_in_dosbox(run);
    EXPECT_TRUE(r.finished) << r.problem;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.before_output.find("Sound Blaster at 220h"), std::string::npos) << r.before_output;
    return from_bytes(read_bytes(run.sound_file), 0);
}

struct SoundCase {
    const char* name;
    const char* arguments;  // PLAYCK's command line
    const char* file;       // from the demo sounds, put on D:; "" for none
    uint32_t rate_hz;       // the sound's own
    double pass_seconds;    // one pass, as its header says
    int passes;
    double pitch_hz;        // 0: not checked
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

const SoundCase k_sounds[] = {
    {"volume_test_tone", "TONE", "", 8000, 2558.0 / 8000, 1, 500},
    {"organ_8bit_stereo_circling", "D:\\ORGAN.QV1 1 -1", "ORGAN.QV1", 44100, 2.0, 1, 0},
    {"hello_panned_left", "D:\\HELLO.QV1 1 20", "HELLO.QV1", 11025, 13009.0 / 11025, 1, 0},
    {"beep_looped_three_times", "D:\\BEEP.QV1 3 -1", "BEEP.QV1", 8000, 0.25, 3, 0},
    {"chord_16bit_stereo", "D:\\CHORD.QV1 1 -1", "CHORD.QV1", 22050, 2.0, 1, 0},
};


class HeardOnDos : public ::testing::TestWithParam<std::tuple<SoundCase, const char*>> {};

TEST_P(HeardOnDos, AsTheEmulatedUnitPlaysIt) {
    const SoundCase& c = std::get<0>(GetParam());
    const char* sbtype = std::get<1>(GetParam());
    Sound host = play_on_host(c.arguments, c.file);
    Sound dos = play_in_dosbox(c.arguments, c.file, sbtype);
    std::vector<double> host_left = envelope(host, 0), host_right = envelope(host, 1);
    std::vector<double> dos_left = envelope(dos, 0), dos_right = envelope(dos, 1);
    Span h = sounding(host_left, host_right);
    Span d = sounding(dos_left, dos_right);
    ASSERT_GE(h.first, 0) << "the host played nothing";
    ASSERT_GE(d.first, 0) << "DOSBox played nothing";

    // One buffer: the card's two halves at the rate it plays, and DOSBox's
    // mixer block; a window either way for where the envelope is cut.
    double buffer_s = 2.0 * 256 / c.rate_hz + double(dostest::k_capture_block_frames) / k_rate_hz +
                      2.0 * k_window_frames / k_rate_hz;
    EXPECT_NEAR(d.seconds(), h.seconds(), buffer_s);
    // Each pass of a looped sound sounds as the first did.
    const int pass_windows = int(std::lround(c.pass_seconds * k_rate_hz / k_window_frames));
    for (int k = 1; k < c.passes; ++k) {
        ASSERT_LT(d.first + (k + 1) * pass_windows, int(dos_left.size())) << "pass " << k + 1 << " is missing";
        EXPECT_GT(correlation(dos_left, d.first, dos_left, d.first + k * pass_windows, pass_windows), 0.9)
            << "pass " << k + 1;
    }

    // Where each begins is known to a window or two (the threshold cuts a
    // rising edge anywhere): the best of a few alignments, both channels
    // at the same one.
    constexpr int k_slack_windows = 6;
    int n = std::min(h.last - h.first, d.last - d.first) + 1 - k_slack_windows;
    ASSERT_GT(n, 10);
    double best_left = -1, best_right = -1;
    for (int lag = -k_slack_windows; lag <= k_slack_windows; ++lag) {
        if (d.first + lag < 0) continue;
        double l = correlation(host_left, h.first, dos_left, d.first + lag, n);
        double r = correlation(host_right, h.first, dos_right, d.first + lag, n);
        if (l + r > best_left + best_right) {
            best_left = l;
            best_right = r;
        }
    }
    EXPECT_GT(best_left, 0.9) << "left";
    EXPECT_GT(best_right, 0.9) << "right";
    // Where a click falls among the steps moves its loudest a little:
    // a tenth either way, against a panned sound's half.
    EXPECT_NEAR(balance(dos_left, dos_right), balance(host_left, host_right), 0.1);
    if (c.pitch_hz > 0) {
        EXPECT_NEAR(pitch_hz(dos, d), c.pitch_hz, c.pitch_hz * 0.02);
        EXPECT_NEAR(pitch_hz(host, h), c.pitch_hz, c.pitch_hz * 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, HeardOnDos,
                         ::testing::Combine(::testing::ValuesIn(k_sounds), ::testing::Values("sb16", "sbpro2")),
                         [](const ::testing::TestParamInfo<HeardOnDos::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param);
                         });

}  // namespace
