// Heard on DOS where the programs cannot lead: a voice panned by the
// driver's voice control, which neither LISTEN nor VOLUME asks for with
// any value but the centre. The play script (PLAYCK, play_script.h) runs
// over QUAVOX.COM in DOSBox, whose mixer output is captured headless,
// against the emulated unit's WAV output of the same script, taken from
// the unit unpaced; on a DSP 4 card and on a DSP 3 one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dosbox.h"
#include "pc/machine.h"
#include "programs/play_script.h"
#include "sound_compare.h"
#include "soundunit/sound_unit.h"
#include "support/temp_folder.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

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
soundtest::Sound play_on_host(const std::string& arguments, const std::string& file) {
    support::TestMachine t;
    support::TempFolder& d = t.mount_temp(3);
    fs::copy_file(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / file, d.at(file));
    soundunit::UnitOptions options;
    options.holds_host_output = false;
    soundtest::Sound played;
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
    played.samples.resize(played.samples.size() + size_t(dostest::k_capture_rate_hz) / 2 * 2, 0);
    return played;
}

soundtest::Sound play_in_dosbox(const std::string& arguments, const std::string& file, const std::string& sbtype) {
    support::TempFolder out;
    dostest::DosBoxRun run;
    run.program = dostest::dos_program("PLAYCK.EXE");
    run.arguments = arguments;
    run.files = {dostest::dos_program("QUAVOX.COM"), (fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / file).string()};
    run.before = {"QUAVOX.COM"};
    run.start_drive = 'D';
    run.sbtype = sbtype;
    run.sound_file = out.at("dosbox.raw").string();
    dostest::DosBoxResult r = dostest::run_in_dosbox(run);
    EXPECT_TRUE(r.finished) << r.problem;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.before_output.find("Sound Blaster at 220h"), std::string::npos) << r.before_output;
    return soundtest::read_capture(run.sound_file);
}

class PannedVoiceHeardOnDos : public dostest::NeedsDosBuildWithParam<const char*> {};

// HELLO.QV1 (11025 Hz, 8-bit mono) on voice 0 panned to 20 of 127: left
// of the centre, as the host's unit pans it.
TEST_P(PannedVoiceHeardOnDos, AsTheEmulatedUnitPansIt) {
    const char* arguments = "D:\\HELLO.QV1 1 20";
    soundtest::Sound host = play_on_host(arguments, "HELLO.QV1");
    soundtest::Sound dos = play_in_dosbox(arguments, "HELLO.QV1", GetParam());
    soundtest::Expected e;
    e.rate_hz = 11025;
    soundtest::expect_heard_alike(host, dos, e);
}

INSTANTIATE_TEST_SUITE_P(Cards, PannedVoiceHeardOnDos, ::testing::Values("sb16", "sbpro2"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
