/*
 * Exercises the installer's questions one at a time, then the option dialogue that joins them, and
 * last the keyword search. Keys are scripted through the frontend, and the text written is
 * compared exactly, so wording and blank lines count. The menus store their answers in
 * in.state.options, and the dialogue ends by leaving them as one line of text in
 * in.state.driver_options. Most tests share a fixture with one machine; the table-driven menu
 * tests build a new one for each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install_machine.h"
#include "machine/keys.h"

namespace {

using namespace install;

using install_test::clear_count;
using install_test::count_of;
using install_test::InstallMachine;

const char* const k_proceed_menu =
    "\n Do you want to:\n"
    "\n 1.  Proceed with the recommended parameters"
    "\n 2.  Select different parameters"
    "\n\n Please enter number [1,2]: ";
const char* const k_port_menu =
    "\n\n\n\n Please select the parallel printer port:\n"
    "\n 1.  LPT1"
    "\n 2.  LPT2"
    "\n 3.  LPT3"
    "\n\n Please enter number [1,2,3]: ";
const char* const k_irq_menu =
    "\n\n\n\n Please select the IRQ desired:\n"
    "\n 1.  IRQ7"
    "\n 2.  IRQ5"
    "\n\n Please enter number [1,2]: ";
const char* const k_voices_prompt = "\n\n\n\n Please enter the number of concurrent voices [1,2,3,4]: ";
const char* const k_pitch_menu =
    "\n\n\n\n Do you want to:\n"
    "\n 1.  Install QUAVOX with pitch shift enabled"
    "\n 2.  Install QUAVOX with pitch shift disabled"
    "\n\n Please enter number [1,2]: ";
const char* const k_confirm = "\n\n   Are options set correctly? [y/n]: ";
// It opens with a line break because the refused key has just been echoed on the prompt's line.
const char* const k_retry_yes_no = "\n   please enter 'y' or 'n': ";

class Dialogue : public ::testing::Test {
protected:
    // These keys are handed over only when the program waits, so they survive the flush that drops
    // keys typed ahead.
    void type(std::string_view typed) { m.t.frontend.type_on_wait(typed); }
    const std::string& output() const { return m.output(); }

    InstallMachine m;
    Install in{m.t.machine};
};

// Blanks go wherever they stand, but a tab stays; the first CR or LF ends the text. Only a to z
// change case, so the byte E9 passes through as it is.
TEST(NormalizeReply, RemovesBlanksUpperCasesAndCutsAtALineEnd) {
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"  3  ", "3"},
        {"c: \\my dir", "C:\\MYDIR"},
        {"a\tb", "A\tB"},
        {"abc\rdef", "ABC"},
        {"x\ny", "X"},
        {"   ", ""},
        {"", ""},
        {"\xe9z", "\xe9Z"},
    };
    for (const Case& c : cases) {
        char text[k_reply_bytes];
        std::strcpy(text, c.text);
        normalize_reply(text);
        EXPECT_STREQ(text, c.result) << '"' << c.text << '"';
    }
}

// One remaining character gives its code minus '0', with no check that it is a digit: "x" becomes
// 'X' and gives 88 - 48 = 40. Any other length gives -1, so "03" is refused though its value is 3.
// Callers have to check the range themselves.
TEST_F(Dialogue, MenuChoiceIsOneCharacterAfterNormalising) {
    struct Case {
        const char* line;
        int choice;
    };
    const Case cases[] = {
        {"  3 ", 3}, {"03", -1}, {"3x", -1}, {"", -1}, {"   ", -1},
        {"x", 'X' - '0'}, {"\xe9", int(static_cast<signed char>('\xe9')) - '0'},
    };
    for (const Case& c : cases) {
        type(std::string(c.line) + "\r");
        EXPECT_EQ(read_menu_choice(in), c.choice) << '"' << c.line << '"';
    }
}

TEST_F(Dialogue, MenuChoiceDiscardsKeysTypedAhead) {
    m.t.frontend.type_ahead("2\r");
    type("1\r");
    EXPECT_EQ(read_menu_choice(in), 1);
}

// Of the 300 letters 254 are kept and 46 dropped up to the CR. If those 46 stayed queued, the
// second reply would begin with them instead of being "next".
TEST_F(Dialogue, LongReplyIsCutAndTheRestOfItsLineDiscarded) {
    type(std::string(300, 'a') + "\rnext\r");
    char reply[k_reply_bytes];
    read_reply(in, reply);
    EXPECT_EQ(std::string(reply), std::string(254, 'a'));  // as DOS's line input takes it
    read_reply(in, reply);
    EXPECT_STREQ(reply, "next");
}

// choose_proceed asks once and returns the raw choice; repeating is left to its caller. Four calls
// therefore print four menus, and none clears the screen.
TEST_F(Dialogue, ProceedMenuIsPrintedAgainBelowARejectedReply) {
    type("3\r\rx\r1\r");
    EXPECT_EQ(choose_proceed(in), 3);
    EXPECT_EQ(choose_proceed(in), -1);
    EXPECT_EQ(choose_proceed(in), 'X' - '0');
    EXPECT_EQ(choose_proceed(in), 1);
    EXPECT_EQ(output(), std::string(k_proceed_menu) + k_proceed_menu + k_proceed_menu + k_proceed_menu);
    EXPECT_EQ(clear_count(m.t.frontend), 0);
}

struct MenuCase {
    const char* name;
    void (*choose)(Install&);
    const char* menu;
    const char* typed;  // rejected replies, then an accepted one
    int shown;          // times the menu is shown
    // Fields in order are port, IRQ, voices and pitch; those the menu does not ask for must keep
    // their starting values of 1, 7, 4 and k_pitch_on.
    InstallOptions result;
};

class OptionMenus : public ::testing::TestWithParam<MenuCase> {};

TEST_P(OptionMenus, RejectedRepliesClearTheScreenAndShowTheMenuAgain) {
    const MenuCase& c = GetParam();
    InstallMachine m;
    Install in(m.t.machine);
    m.t.frontend.type_on_wait(c.typed);
    c.choose(in);
    std::string expected;
    // The typed replies do not appear in the output of these menus, so the whole text is the menu
    // repeated.
    for (int i = 0; i < c.shown; ++i) expected += c.menu;
    EXPECT_EQ(m.output(), expected);
    EXPECT_EQ(clear_count(m.t.frontend), c.shown);
    EXPECT_EQ(in.state.options.port, c.result.port);
    EXPECT_EQ(in.state.options.irq, c.result.irq);
    EXPECT_EQ(in.state.options.voices, c.result.voices);
    EXPECT_STREQ(in.state.options.pitch, c.result.pitch);
}

// Voices chosen again: the second answer must change what the first set.
void choose_voices_twice(Install& in) {
    choose_voices(in);
    choose_voices(in);
}

// In the first case "4", an empty line and "x" are refused and " 3 " is accepted, which makes four
// showings. The IRQ menu stores the interrupt and not the choice: 2 becomes 5.
const MenuCase k_menu_cases[] = {
    {"port_rejects_4_enter_and_a_letter", choose_port, k_port_menu, "4\r\rx\r 3 \r", 4, {3, 7, 4, k_pitch_on}},
    {"port_2", choose_port, k_port_menu, "2\r", 1, {2, 7, 4, k_pitch_on}},
    {"irq_2_is_irq5", choose_irq, k_irq_menu, "0\r2\r", 2, {1, 5, 4, k_pitch_on}},
    {"irq_1_is_irq7", choose_irq, k_irq_menu, "1\r", 1, {1, 7, 4, k_pitch_on}},
    {"voices_rejects_0_and_5", choose_voices, k_voices_prompt, "0\r5\r12\r1\r", 4, {1, 7, 1, k_pitch_on}},
    // The highest number is taken at once, after a lower one was chosen.
    {"voices_4_after_2", choose_voices_twice, k_voices_prompt, "2\r4\r", 2, {1, 7, 4, k_pitch_on}},
    {"pitch_2_disables", choose_pitch, k_pitch_menu, "3\r2\r", 2, {1, 7, 4, k_pitch_off}},
};

INSTANTIATE_TEST_SUITE_P(Cases, OptionMenus, ::testing::ValuesIn(k_menu_cases),
                         install_test::CaseName());

TEST_F(Dialogue, YesNoRepeatsAfterEnterOrAnotherKey) {
    type("\rxY");
    EXPECT_EQ(ask_yes_no(in), 1);
    // Each key is echoed, even the refused CR and x, but a line break follows only the accepted
    // one.
    EXPECT_EQ(output(), std::string("\r") + k_retry_yes_no + "x" + k_retry_yes_no + "Y\n");
}

TEST_F(Dialogue, YesNoTakesEitherCase) {
    type("ynNY");
    EXPECT_EQ(ask_yes_no(in), 1);
    EXPECT_EQ(ask_yes_no(in), 0);
    EXPECT_EQ(ask_yes_no(in), 0);
    EXPECT_EQ(ask_yes_no(in), 1);
    EXPECT_EQ(output(), "y\nn\nN\nY\n");
}

TEST_F(Dialogue, YesNoDiscardsKeysTypedAhead) {
    m.t.frontend.type_ahead("n");
    type("y");
    EXPECT_EQ(ask_yes_no(in), 1);
    EXPECT_EQ(output(), "y\n");
}

TEST_F(Dialogue, RecommendedOptionsKeptWithoutWarnings) {
    // No printer port at all: accepting LPT1 unchanged still draws no warning.
    pc::MachineConfig config;
    config.printer_ports = {};
    InstallMachine bare(config);
    Install bare_in(bare.t.machine);
    recommend_options(bare_in);
    bare.t.frontend.type_on_wait("5\r1\r");
    option_dialogue(bare_in);
    EXPECT_EQ(bare.output(), std::string(k_proceed_menu) + k_proceed_menu);
    // The text is read by length, 27 characters. " PITCH" is padded with blanks to the width of
    // "NOPITCH", so both forms are equally long.
    EXPECT_EQ(std::string(bare_in.state.driver_options, k_driver_options_chars), "LPT1 IRQ7 VOICES4   PITCH\r\n");
}

TEST_F(Dialogue, NoAtTheConfirmationRunsTheFourMenusAgain) {
    recommend_options(in);
    // The first 2 asks for different parameters. The next four pick LPT2, IRQ5, two voices and no
    // pitch shift; n rejects them. The second round picks LPT3, IRQ7, one voice and pitch shift,
    // and y accepts. The proceed menu is not shown again.
    type("2\r" "2\r2\r2\r2\r" "n" "3\r1\r1\r1\r" "y");
    option_dialogue(in);
    EXPECT_EQ(count_of(output(), k_proceed_menu), 1);
    EXPECT_EQ(count_of(output(), k_port_menu), 2);
    EXPECT_EQ(count_of(output(), "\n\n\n\nSelected options are:\n"), 2);
    EXPECT_EQ(count_of(output(), k_confirm), 2);
    EXPECT_EQ(in.state.options.port, 3);
    EXPECT_EQ(in.state.options.irq, 7);
    EXPECT_EQ(in.state.options.voices, 1);
    EXPECT_STREQ(in.state.options.pitch, k_pitch_on);
    EXPECT_EQ(std::string(in.state.driver_options, k_driver_options_chars), "LPT3 IRQ7 VOICES1   PITCH\r\n");
}

TEST_F(Dialogue, SelectedOptionsScreenShowsTheSummaryAndWarnings) {
    // Only LPT1 is listed; LPT2 draws the warning, and yes keeps it.
    recommend_options(in);
    type("2\r" "2\r2\r2\r2\r" "y");
    option_dialogue(in);
    // Cutting after the last pitch menu leaves just the summary, the warning and the confirmation.
    std::string tail = output().substr(output().rfind(k_pitch_menu) + std::strlen(k_pitch_menu));
    EXPECT_EQ(tail, std::string("\n\n\n\nSelected options are:\n") +
                        "\n    Parallel port:    LPT2"
                        "\n    Interrupt:        IRQ5"
                        "\n    Number of voices: 2"
                        "\n    Pitch shift:      NO PITCH\n"
                        "\n WARNING:  Specified port not found.\n" +
                        k_confirm + "y\n");
    EXPECT_EQ(in.state.options.port, 2);
    EXPECT_EQ(std::string(in.state.driver_options, k_driver_options_chars), "LPT2 IRQ5 VOICES2 NOPITCH\r\n");
}

// Only one backslash goes, so "C:\A\\" keeps one of its two. dest_dir shortens with it, being a
// view into the same buffer.
TEST(DialogueDestination, LosesOneTrailingBackslash) {
    struct Case {
        const char* dest_path;
        const char* trimmed;
        const char* dest_dir;
    };
    const Case cases[] = {
        {"C:\\QUAVOX\\", "C:\\QUAVOX", "\\QUAVOX"},
        {"C:\\", "C:", ""},
        {"C:\\A\\\\", "C:\\A\\", "\\A\\"},
        {"C:\\QUAVOX", "C:\\QUAVOX", "\\QUAVOX"},
    };
    for (const Case& c : cases) {
        InstallMachine m;
        Install in(m.t.machine);
        std::strcpy(in.state.dest_path, c.dest_path);
        // dest_dir must be set before the dialogue runs, so a failed split stops the test here.
        ASSERT_TRUE(split_destination(in, in.state.dest_path));
        m.t.frontend.type_on_wait("1\r");
        option_dialogue(in);
        EXPECT_STREQ(in.state.dest_path, c.trimmed);
        EXPECT_STREQ(in.state.dest_dir, c.dest_dir);
    }
}

TEST_F(Dialogue, WaitForEnterIgnoresOtherKeys) {
    m.t.frontend.type_ahead("q");
    type("x \033\r");
    wait_for_enter(in, "DISK2");
    EXPECT_EQ(output(), "DISK2 \n . . . press <ENTER> when ready");
    // The next wait finds the script used up, which shows that the CR was taken and nothing was
    // left over.
    EXPECT_TRUE(m.t.frontend.wait_key() == pc::k_key_end_of_input);
}

// The text is matched in either case, but the keyword must already be in capitals: "path" finds
// nothing. PATH starts at 4 and takes 4 characters, so a length of 8 is the least that finds it.
// An empty keyword or a length of 0 or less gives -1.
TEST(FindKeyword, CaseInsensitiveWithinTheGivenLength) {
    const char* text = "set path=c:\\dos";
    struct Case {
        const char* keyword;
        int n;
        int found;
    };
    const Case cases[] = {
        {"PATH", int(std::strlen(text)), 4},
        {"PATH", 7, -1},  // ends inside the word
        {"PATH", 8, 4},   // ends just after it
        {"SET", 3, 0},
        {"DOS", int(std::strlen(text)), 12},
        {"", int(std::strlen(text)), -1},
        {"path", int(std::strlen(text)), -1},
        {"PATH", 0, -1},
        {"PATH", -1, -1},
        {"QUAVOX", int(std::strlen(text)), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_keyword(c.keyword, text, c.n), c.found) << c.keyword << " n=" << c.n;
}

TEST(FindKeyword, FirstMatchOfSeveral) {
    const char* text = "Quavo quavox QUAVOX";
    // "Quavo " matches five letters and fails at the sixth, so the search has to go on to the word
    // at 6.
    EXPECT_EQ(find_keyword("QUAVOX", text, int(std::strlen(text))), 6);
    EXPECT_EQ(find_keyword("QUAVOX", text + 7, int(std::strlen(text + 7))), 6);
}

}  // namespace
