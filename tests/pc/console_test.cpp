#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/dos.h"
#include "support/test_machine.h"

namespace {

using support::TestMachine;

class ConsoleTest : public ::testing::Test {
protected:
    // A program's own break handlers that only count, as listen's do.
    void count_breaks() {
        pc::Interrupts& ints = t.machine.interrupts();
        ints.set_vector(0x23, ints.add_handler([this](machine::Regs&) { order += "23,"; }));
        ints.set_vector(0x1B, ints.add_handler([this](machine::Regs&) { order += "1B,"; }));
    }
    // The keyboard services, called as programs call them.
    int read_key() { return machine::console_read_key(t.machine); }
    int read_key_echo() { return machine::console_read_key_echo(t.machine); }
    bool key_waiting() { return machine::console_key_waiting(t.machine) == 1; }
    std::string read_line(int bytes = 256) {
        std::vector<char> buffer(size_t(bytes) + 1, '~');
        machine::console_read_line(t.machine, buffer.data(), bytes);
        EXPECT_EQ(buffer[size_t(bytes)], '~');  // nothing written past the buffer
        return buffer.data();
    }

    TestMachine t;
    pc::Console& con = t.machine.console();
    std::string order;
};

TEST_F(ConsoleTest, KeysWithAndWithoutEcho) {
    t.frontend.type_on_wait("ab");
    t.frontend.type_on_wait_extended(machine::k_scan_f1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key_echo(), 'b');
    EXPECT_EQ(read_key(), machine::k_key_extended);
    EXPECT_EQ(read_key(), machine::k_scan_f1);
    EXPECT_EQ(t.frontend.output, "b");
    EXPECT_EQ(t.machine.screen().char_at(1, 1), 'b');
}

TEST_F(ConsoleTest, CtrlCAndCtrlBreakRaiseTheirInterrupts) {
    count_breaks();
    t.frontend.type_on_wait_key(machine::k_key_ctrl_c);
    t.frontend.type_on_wait_key(pc::k_key_ctrl_break);
    t.frontend.type_on_wait("x");
    EXPECT_EQ(read_key(), 'x');  // the handlers returned, so DOS went on reading
    EXPECT_EQ(order, "23,1B,23,");

    order.clear();
    t.frontend.type_ahead_key(machine::k_key_ctrl_c);
    t.frontend.type_ahead("y");
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(order, "23,");
    EXPECT_EQ(read_key(), 'y');
}

TEST_F(ConsoleTest, TypedAheadKeysAreSeenWaitingAndFlushedTypedOnWaitKeysSurvive) {
    t.frontend.type_ahead("junk");
    t.frontend.type_on_wait("Y");
    int flushed = 0;
    while (key_waiting()) {  // what a program's keyboard flush does
        read_key();
        ++flushed;
    }
    EXPECT_EQ(flushed, 4);
    EXPECT_EQ(read_key(), 'Y');
}

TEST_F(ConsoleTest, KeyWaitingDoesNotConsumeTheKey) {
    t.frontend.type_ahead("q");
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 'q');
}

TEST_F(ConsoleTest, LinesAreEchoedAndTheirEndDropped) {
    t.frontend.type_line("c:\\quavox");
    EXPECT_EQ(read_line(), "c:\\quavox");
    EXPECT_EQ(t.machine.screen().text_at(1, 1, 9), "c:\\quavox");
    EXPECT_EQ(t.machine.screen().cursor_row(), 1);  // the CR alone: back to the line's start
    EXPECT_EQ(t.machine.screen().cursor_col(), 1);

    t.frontend.type_ahead("ab");  // seen waiting, then the line goes on
    ASSERT_TRUE(key_waiting());
    t.frontend.type_line("cd");
    EXPECT_EQ(read_line(), "abcd");

    t.frontend.type_ahead("xy\b");  // a Backspace already seen waiting still edits
    ASSERT_TRUE(key_waiting());
    t.frontend.type_line("z");
    EXPECT_EQ(read_line(), "xz");
}

// An extended key is one key until DOS splits it for the program: a key
// typed after it, even the byte of its scan code or a Ctrl-C typed between
// the two reads, neither becomes its scan code nor loses its own meaning.
TEST_F(ConsoleTest, AnExtendedKeyKeepsItsScanCodeWhateverIsTypedAfterIt) {
    count_breaks();
    t.frontend.type_ahead_extended(machine::k_scan_up);
    t.frontend.type_ahead("H");
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), machine::k_key_extended);
    t.frontend.type_ahead_key(machine::k_key_ctrl_c);  // typed while the program reads
    EXPECT_TRUE(key_waiting());                        // the scan code is still to come
    EXPECT_EQ(order, "");
    EXPECT_EQ(read_key(), machine::k_scan_up);
    EXPECT_EQ(read_key(), 'H');
    EXPECT_EQ(order, "");

    t.frontend.type_on_wait("z");
    EXPECT_EQ(read_key(), 'z');  // the Ctrl-C came first
    EXPECT_EQ(order, "23,");

    // The same for a line: Ctrl-Break after Right still breaks, and what was
    // typed before it is taken back.
    order.clear();
    t.frontend.type_on_wait("no");
    t.frontend.type_on_wait_extended(machine::k_scan_right);
    t.frontend.type_on_wait_key(pc::k_key_ctrl_break);
    t.frontend.type_on_wait_key(machine::k_scan_right);  // the byte alone is a character
    t.frontend.type_line("k");
    EXPECT_EQ(read_line(), "Mk");
    EXPECT_EQ(order, "1B,23,");
}

TEST_F(ConsoleTest, ALineIsCutToItsBuffer) {
    t.frontend.type_line("abcdef");
    EXPECT_EQ(read_line(4), "abc");
    t.frontend.type_line("next");
    EXPECT_EQ(read_line(1), "");  // room for the end alone
    t.frontend.type_line("gh");
    EXPECT_EQ(read_line(), "gh");  // nothing of the cut lines was left behind
}

// DOS's line editing, key by key: what the program receives and what the
// typist saw echoed.
TEST_F(ConsoleTest, LineEditingKeys) {
    auto x = [](int scan) { return pc::extended_key(scan); };
    struct Case {
        const char* name;
        std::vector<int> keys;  // Enter follows
        const char* reply;
        const char* echoed;
    } cases[] = {
        {"backspace", {'a', 'b', 'c', 8, 'd'}, "abd", "abc\b \bd\r"},
        {"backspace on nothing", {8, 8, 'a'}, "a", "a\r"},
        {"left", {'a', 'b', x(machine::k_scan_left), x(machine::k_scan_left), 'z'}, "z", "ab\b \b\b \bz\r"},
        {"esc starts again", {'b', 'a', 'd', 27, 'o', 'k'}, "ok", "bad\\\nok\r"},
        {"other extended keys",
         {'a', x(machine::k_scan_up), x(machine::k_scan_down), x(machine::k_scan_right), x(machine::k_scan_f1),
          x(machine::k_scan_del), x(machine::k_scan_home), x(machine::k_scan_end), x(machine::k_scan_ins), x(3), 'b'},
         "ab", "ab\r"},
        // Kept as DOS keeps them; the echo shows ^ and the letter, a Tab
        // as blanks to the next tab stop; Ctrl-J only starts a new line.
        {"control keys", {'a', 1, 9, 26, 'b'}, "a\x01\t\x1A" "b", "a^A     ^Zb\r"},
        {"the bell", {'a', 7, 'b'}, "a\x07" "b", "a^Gb\r"},
        {"ctrl j", {'a', 10, 'b'}, "ab", "a\nb\r"},
        // Backspace takes back the whole ^X, but only one blank of a Tab.
        {"backspace over a control key", {'a', 1, 8, 'b'}, "ab", "a^A\b \b\b \bb\r"},
        {"backspace over a tab", {'a', 9, 8, 'b'}, "ab", "a       \b \bb\r"},
        {"code page 437", {0x82, 0xC4}, "\x82\xC4", "\x82\xC4\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.frontend.echoed.clear();
        for (int key : c.keys) t.frontend.type_on_wait_key(key);
        t.frontend.type_on_wait_key(machine::k_key_enter);
        EXPECT_EQ(read_line(), c.reply);
        EXPECT_EQ(t.frontend.echoed, c.echoed);
        EXPECT_EQ(t.frontend.output, "");  // an echo is not the program's output
    }
}

TEST_F(ConsoleTest, EditedLineOnTheScreen) {
    t.frontend.type_on_wait("bad");
    t.frontend.type_on_wait_key(machine::k_key_esc);
    t.frontend.type_on_wait("gooX");
    t.frontend.type_on_wait_key(machine::k_key_backspace);
    t.frontend.type_line("d");
    EXPECT_EQ(read_line(), "good");
    EXPECT_EQ(t.machine.screen().text_at(1, 1, 4), "bad\\");
    EXPECT_EQ(t.machine.screen().text_at(2, 1, 5), "good ");
    EXPECT_EQ(t.machine.screen().cursor_row(), 2);
    EXPECT_EQ(t.machine.screen().cursor_col(), 1);
}

// 254 characters and the CR, as DOS's line input in a buffer of 256 bytes
// (the installer's): the 255th is refused.
TEST_F(ConsoleTest, AFullLineTakesOnlyItsEnd) {
    t.frontend.type_line(std::string(300, 'a'));
    EXPECT_EQ(read_line(), std::string(254, 'a'));
}

TEST_F(ConsoleTest, EndOfInputAfterSomeTypingGivesWhatWasTyped) {
    count_breaks();
    t.frontend.type_on_wait("last");
    EXPECT_EQ(read_line(), "last");
    EXPECT_EQ(order, "");
    EXPECT_EQ(read_line(), "");
    EXPECT_EQ(order, "23,");
}

TEST_F(ConsoleTest, CtrlCInALineRaisesTheInterruptAndTheLineGoesOn) {
    count_breaks();
    t.frontend.type_on_wait("ab");
    t.frontend.type_on_wait_key(machine::k_key_ctrl_c);
    t.frontend.type_line("yes");
    EXPECT_EQ(read_line(), "yes");
    EXPECT_EQ(order, "23,");
}

TEST_F(ConsoleTest, EndOfInputActsAsCtrlC) {
    count_breaks();
    EXPECT_EQ(read_key(), machine::k_key_esc);
    EXPECT_EQ(read_line(), "");
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(order, "23,23,23,");
    EXPECT_TRUE(con.input_ended());
}

TEST_F(ConsoleTest, PrintFormatsThroughTextOutput) {
    machine::console_print(t.machine, "%s %3d\n", "vol", 7);
    EXPECT_EQ(t.frontend.output, "vol   7\n");
    EXPECT_EQ(t.machine.screen().text_at(1, 1, 7), "vol   7");
    EXPECT_EQ(t.machine.screen().cursor_col(), 1);
    EXPECT_EQ(t.machine.screen().cursor_row(), 2);
}

// A look at the time of day tells the front end when the time as the
// program reads it (whole seconds) changes, so that a key test after it does
// not sleep past that.
TEST_F(ConsoleTest, TheTimeOfDaySaysWhenItChanges) {
    struct Case {
        uint64_t ms;  // since midnight
        long seconds;
        int changes_in_ms;
    } cases[] = {
        {12 * 3600 * 1000ull + 250, 12 * 3600, 750},
        {12 * 3600 * 1000ull + 999, 12 * 3600, 1},
        {23 * 3600 * 1000ull + 59 * 60 * 1000 + 59 * 1000, 86399, 1000},
    };
    for (const Case& c : cases) {
        support::TestMachine m;
        m.time.advance(c.ms - m.time.now_ms());
        EXPECT_EQ(machine::dos_time_of_day_seconds(m.machine), c.seconds);
        ASSERT_EQ(m.frontend.time_reads.size(), 1u);
        EXPECT_EQ(m.frontend.time_reads[0], c.changes_in_ms) << c.ms;
    }
}

TEST(ScriptedKeys, PollingBetweenWaitsDoesNotEndTheScript) {
    support::ScriptedFrontend f;
    f.type_on_wait("ab");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 600000; ++i) ASSERT_EQ(f.poll_key(), pc::k_key_none) << round << " " << i;
        EXPECT_EQ(f.wait_key(), 'a' + round);
    }
    EXPECT_EQ(f.poll_key(), pc::k_key_end_of_input);  // nothing left to type
}

}  // namespace

TEST_F(ConsoleTest, AScanCodeOfThreeIsNotCtrlC) {
    count_breaks();
    t.frontend.type_ahead_extended(3);  // Ctrl-@
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 3);
    t.frontend.type_on_wait_extended(3);
    t.frontend.type_on_wait("x");
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 3);
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(order, "");
}
