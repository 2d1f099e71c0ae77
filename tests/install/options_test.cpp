/*
 * Checks the text of driver options that the installer builds from the chosen port, IRQ, voices
 * and pitch. Each test makes an Install on a fresh test machine, sets its options directly or
 * through recommend_options, and has fill_driver_options write them into the text held in its
 * state. The last test looks at that text before anything has been filled in.
 */
#include <gtest/gtest.h>

#include <string>

#include "install_machine.h"

namespace {

using namespace install;

using install_test::InstallMachine;

struct TextCase {
    const char* name;
    InstallOptions options;
    const char* text;  // all 27 characters
};

// The length stays at 4+1+4+1+7+8+2 = 27 characters, since three spaces and PITCH take the same
// eight columns as one space and NOPITCH.
const TextCase k_text_cases[] = {
    {"recommended", {1, 7, 4, k_pitch_on}, "LPT1 IRQ7 VOICES4   PITCH\r\n"},
    {"port2_irq5_two_voices_no_pitch", {2, 5, 2, k_pitch_off}, "LPT2 IRQ5 VOICES2 NOPITCH\r\n"},
    {"port3_one_voice", {3, 7, 1, k_pitch_on}, "LPT3 IRQ7 VOICES1   PITCH\r\n"},
    {"three_voices_no_pitch", {1, 5, 3, k_pitch_off}, "LPT1 IRQ5 VOICES3 NOPITCH\r\n"},
};

class OptionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OptionText, FillsTheTemplateInPlace) {
    InstallMachine m;
    Install in(m.t.machine);
    in.state.options = GetParam().options;
    fill_driver_options(in);
    EXPECT_EQ(std::string(in.state.driver_options, k_driver_options_chars), GetParam().text);
    // The terminator must still stand right behind the 27 characters.
    EXPECT_EQ(in.state.driver_options[k_driver_options_chars], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionText, ::testing::ValuesIn(k_text_cases),
                         install_test::CaseName());

TEST(OptionText, RecommendedOptionsOfA286And386) {
    for (pc::CpuClass cpu : {pc::CpuClass::i286, pc::CpuClass::i386}) {
        pc::MachineConfig config;
        config.cpu = cpu;
        InstallMachine m(config);
        Install in(m.t.machine);
        recommend_options(in);
        fill_driver_options(in);
        EXPECT_EQ(std::string(in.state.driver_options, k_driver_options_chars), "LPT1 IRQ7 VOICES4   PITCH\r\n");
    }
}

// The two spaces at the end hold the place of the line end that filling puts there.
TEST(OptionText, StartsAsTheTemplate) {
    InstallMachine m;
    Install in(m.t.machine);
    EXPECT_EQ(std::string(in.state.driver_options), "LPTN IRQN VOICESN   PITCH  ");
    EXPECT_EQ(std::string(k_driver_options_template), "LPTN IRQN VOICESN   PITCH  ");
}

}  // namespace
