// Heard on DOS through the user's programs: LISTEN.EXE playing demo sounds
// and VOLUME.EXE's slider playing its tone, on QUAVOX.COM loaded by the
// line the installer writes into AUTOEXEC.BAT (the card from DOSBox's
// BLASTER), the keys typed by the typist; against the host build's
// programs on the emulated PC under the same key script, whose unit's
// output is kept as its WAV output writes it. On a DSP 4 card and on a
// DSP 3 one.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "dosbox.h"
#include "key_script_run.h"
#include "listen/entry.h"
#include "machine/keys.h"
#include "programs/key_script.h"
#include "sound_compare.h"
#include "support/temp_folder.h"
#include "volume/entry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* k_load_words = "LPT1 IRQ7 VOICES4   PITCH";
constexpr const char* k_sounds_dir = "C:\\QUAVOX\\SOUNDS";
// DOSBox's end cuts the last half second of its sound: the keys wait this
// long after a sound before the program ends.
constexpr int k_tail_ticks = 14;

// C: as the installer leaves it: the driver and the one sound (if any) in
// QUAVOX\SOUNDS, and AUTOEXEC.BAT with the installer's load line.
void lay_out_c(const support::TempFolder& c, const std::string& sound) {
    c.make_folder("QUAVOX");
    c.make_folder("QUAVOX/SOUNDS");
    fs::copy_file(dostest::dos_program("QUAVOX.COM"), c.at("QUAVOX/QUAVOX.COM"));
    if (!sound.empty()) fs::copy_file(fs::path(QUAVOX_SAMPLES_DIR) / "sounds" / sound, c.at("QUAVOX/SOUNDS/" + sound));
    c.write_file("AUTOEXEC.BAT", std::string("@ECHO OFF\r\nC:\\QUAVOX\\QUAVOX.COM ") + k_load_words + "\r\n");
}

struct ProgramRun {
    const char* exe;            // the DOS build's
    machine::ProgramMain main;  // the host build's
    const char* arguments;      // "" for none
};
const ProgramRun k_listen{"LISTEN.EXE", listen::listen_main, k_sounds_dir};
const ProgramRun k_volume{"VOLUME.EXE", volume::volume_main, ""};

soundtest::Sound play_on_host(const ProgramRun& p, const support::TempFolder& c, const dostest::KeyScript& keys) {
    dostest::EmulatedRun run;
    run.main = p.main;
    if (*p.arguments) run.args = {p.arguments};
    run.c_folder = c.str();
    run.load_words = k_load_words;
    run.script = keys.bytes();
    run.keep_sound = true;
    dostest::EmulatedResult r = dostest::run_on_emulated_pc(run);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return soundtest::Sound{r.sound};
}

soundtest::Sound play_in_dosbox(const ProgramRun& p, const support::TempFolder& c, const dostest::KeyScript& keys,
                                const std::string& sbtype) {
    support::TempFolder out;
    dostest::DosBoxRun run;
    run.program = dostest::dos_program(p.exe);
    run.arguments = p.arguments;
    run.c_folder = c.str();
    run.start = {"CALL C:\\AUTOEXEC.BAT"};
    run.keys = keys.bytes();
    run.keys_at_polls = true;
    run.sbtype = sbtype;
    run.sound_file = out.at("dosbox.raw").string();
    dostest::DosBoxResult r = dostest::run_in_dosbox(run);
    EXPECT_TRUE(r.finished) << r.problem;
    EXPECT_EQ(r.exit_code, 0);
    return soundtest::read_capture(run.sound_file);
}

dostest::KeyScript ending(dostest::KeyScript keys) { return keys.wait(k_tail_ticks).keys("\x1b"); }

// Enter on the only entry, to the sound's end.
dostest::KeyScript to_its_end() { return ending(dostest::KeyScript().keys("\r").sound_end()); }

// Loop on, Enter, Space after about four passes of a quarter second.
constexpr int k_loop_ticks = 20;
dostest::KeyScript looped_then_stopped() {
    return ending(dostest::KeyScript().extended(machine::k_scan_f3).keys("\r").wait(k_loop_ticks).keys(" "));
}

struct SoundCase {
    const char* name;
    const char* file;  // of the demo sounds
    dostest::KeyScript keys;
    soundtest::Expected expected;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

soundtest::Expected played_once(uint32_t rate_hz) {
    soundtest::Expected e;
    e.rate_hz = rate_hz;
    return e;
}

soundtest::Expected looped(uint32_t rate_hz, double pass_seconds, int passes) {
    soundtest::Expected e = played_once(rate_hz);
    e.pass_seconds = pass_seconds;
    e.passes = passes;
    e.stop_slack_seconds = key_script::k_tick_seconds;
    return e;
}

const SoundCase k_sounds[] = {
    {"hello_8bit_mono", "HELLO.QV1", to_its_end(), played_once(11025)},
    {"chord_16bit_stereo", "CHORD.QV1", to_its_end(), played_once(22050)},
    {"pingpong_panned_side_to_side", "PINGPONG.QV1", to_its_end(), played_once(32000)},
    {"organ_8bit_stereo_circling", "ORGAN.QV1", to_its_end(), played_once(44100)},
    {"beep_looped_then_space", "BEEP.QV1", looped_then_stopped(), looped(8000, 0.25, 4)},
};

class ListenHeardOnDos : public dostest::NeedsDosBuildWithParam<std::tuple<SoundCase, const char*>> {};

TEST_P(ListenHeardOnDos, AsTheHostBuildPlaysIt) {
    const SoundCase& c = std::get<0>(GetParam());
    support::TempFolder c_drive;
    lay_out_c(c_drive, c.file);
    soundtest::Sound host = play_on_host(k_listen, c_drive, c.keys);
    soundtest::Sound dos = play_in_dosbox(k_listen, c_drive, c.keys, std::get<1>(GetParam()));
    soundtest::expect_heard_alike(host, dos, c.expected);
}

const char* const k_cards[] = {"sb16", "sbpro2"};

INSTANTIATE_TEST_SUITE_P(Sounds, ListenHeardOnDos,
                         ::testing::Combine(::testing::ValuesIn(k_sounds), ::testing::ValuesIn(k_cards)),
                         [](const ::testing::TestParamInfo<ListenHeardOnDos::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param);
                         });

// The slider one step down: the tone at its level and its pitch (500 Hz,
// 2560 samples at 8000 Hz).
class SliderToneHeardOnDos : public dostest::NeedsDosBuildWithParam<const char*> {};

TEST_P(SliderToneHeardOnDos, AtItsPitch) {
    support::TempFolder c_drive;
    lay_out_c(c_drive, "");
    dostest::KeyScript keys = ending(dostest::KeyScript().extended(machine::k_scan_down).sound_end());
    soundtest::Sound host = play_on_host(k_volume, c_drive, keys);
    soundtest::Sound dos = play_in_dosbox(k_volume, c_drive, keys, GetParam());
    soundtest::Expected tone = played_once(8000);
    tone.pitch_hz = 500;
    soundtest::expect_heard_alike(host, dos, tone);
}

INSTANTIATE_TEST_SUITE_P(Cards, SliderToneHeardOnDos, ::testing::ValuesIn(k_cards),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
