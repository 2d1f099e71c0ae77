/*
 * Runs volume without arguments and drives its key loop with scripted keys, then compares the
 * driver calls in the trace, the status block and the screen with what is expected. Keys are
 * queued before run, and the before_wait hook lets a test look at the machine or change it while
 * the program waits for a key. With the output free, a run opens with enable_output 1 and
 * set_timer 45 and closes with set_timer 37 and enable_output 0; with it engaged, only set_level
 * calls appear. Two tests have a second sound unit give up the output in the middle of a run.
 */
#include <gtest/gtest.h>

#include "support/status_waiter.h"
#include "support/test_machine.h"
#include "volume_machine.h"

namespace {

using namespace volume;

using volume_test::VolumeMachine;
using Calls = std::vector<std::string>;

// The calls made between the set-up and the way out.
Calls middle(const Calls& calls, size_t setup, size_t leaving) {
    // A list shorter than both ends together comes back whole, since cutting it would put the
    // start past the end.
    if (calls.size() < setup + leaving) return calls;
    return Calls(calls.begin() + long(setup), calls.end() - long(leaving));
}

TEST(KeyLoop, ExtendedKeysMoveTheVolumeAsTheTableSays) {
    // Level 30 is volume 7, so Up sends 36 for volume 8 and Down 25 for volume 6. At 127 and at 0
    // a key that would move further the same way sends nothing and plays nothing.
    struct Case {
        int level;
        int scan;
        int new_level;  // -1: nothing happens
    } cases[] = {
        {30, machine::k_scan_up, 36},     {30, machine::k_scan_down, 25},  {30, machine::k_scan_home, 127},
        {30, machine::k_scan_pgup, 127},  {30, machine::k_scan_end, 0},    {30, machine::k_scan_pgdn, 0},
        {102, machine::k_scan_home, 127}, {3, machine::k_scan_end, 0},
        {127, machine::k_scan_up, -1},    {127, machine::k_scan_home, -1}, {127, machine::k_scan_pgup, -1},
        {0, machine::k_scan_down, -1},    {0, machine::k_scan_end, -1},    {0, machine::k_scan_pgdn, -1},
        {30, machine::k_scan_grey_minus, -1}, {30, machine::k_scan_left, -1}, {30, machine::k_scan_center, -1},
        {30, machine::k_scan_right, -1},  {30, machine::k_scan_grey_plus, -1}, {30, machine::k_scan_ins, -1},
        {30, machine::k_key_esc, -1},     // an extended 27 is a scan code, not Esc
    };
    for (const Case& c : cases) {
        VolumeMachine b;
        b.load_unit(c.level, 0);
        b.extended(c.scan);
        b.keys({machine::k_key_esc});
        ASSERT_EQ(b.run({}), 0);
        Calls expected;
        // The address in the set_sound line is known only from the trace, so this has to come
        // after run. If nothing was handed over, the helper's "no set_sound" matches no call and
        // the comparison fails.
        if (c.new_level >= 0) expected = {"set_level " + std::to_string(c.new_level), b.set_sound_line(), "start_voice 0 1"};
        // Cuts off the two set-up calls and the two calls on the way out, leaving what the one key
        // caused.
        EXPECT_EQ(middle(b.calls(), 2, 2), expected) << "level " << c.level << " scan " << c.scan;
        EXPECT_EQ(b.status().level(), c.new_level >= 0 ? c.new_level : c.level);
    }
}

TEST(KeyLoop, OtherKeysAreIgnored) {
    VolumeMachine b;
    b.load_unit(30, 0);
    b.keys({'a', '+', ' ', 'x', machine::k_key_tab, machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    EXPECT_EQ(b.calls(), Calls({"enable_output 1", "set_timer 45", "set_timer 37", "enable_output 0"}));
    // Five ignored keys and the Esc that ends the loop.
    EXPECT_EQ(b.frontend.waits, 6);
}

TEST(KeyLoop, WithTheOutputEngagedVolumesAreSentButNothingPlays) {
    VolumeMachine b;
    b.load_unit(30, 1);
    b.extended(machine::k_scan_up);
    b.keys({machine::k_key_enter});
    b.extended(machine::k_scan_end);
    b.keys({machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    // Up and End each send a level, while Enter between them leaves no call at all.
    EXPECT_EQ(b.calls(), Calls({"set_level 36", "set_level 0"}));
    EXPECT_EQ(b.status().rate(), volume_test::k_rate_before);
    EXPECT_EQ(b.status().timer_value(), volume_test::k_timer_before);
    // Moves are still drawn: the knob sits on row 19 at the end.
    ASSERT_EQ(b.frontend.screens.size(), 4u);
    // Indexes count from 0, so this is row 19, column 20, in the screen taken before Esc and thus
    // after End.
    EXPECT_EQ(b.frontend.screens[3][18][19].ch, 196);
}

// Another program on the same host holds the output until `release`.
struct SharedOutput : support::TestMachine {
    // Has to be made before load_unit, with the same state directory, so that the unit under test
    // finds the output already taken.
    explicit SharedOutput(const std::string& state_dir) {
        soundunit::UnitOptions o;
        o.state_dir = state_dir;
        other = std::make_unique<soundunit::SoundUnit>(machine, o);
    }
    // Our unit tries the output again on a thread of its own: wait until it has it.
    void release(soundunit::SoundUnit& ours) {
        support::StatusWaiter waiter(ours);
        // Destroying the other unit is what frees the output. The assertion after it returns from
        // release only, so a failed wait marks the test as failed but the run goes on.
        other.reset();
        ASSERT_TRUE(waiter.wait());
    }
    std::unique_ptr<soundunit::SoundUnit> other;
};

// The copy of `engaged` is read again at extended keys only, and once the
// output is free the tone is set up there and then, with the rate and timer
// of that moment saved.
TEST(KeyLoop, OutputThatComesFreeIsTakenAtTheNextExtendedKey) {
    // Declared before shared, so that the temporary folder with the state directory is removed
    // only after the other unit is gone.
    VolumeMachine b;
    std::string state = b.folder.at("state").string();
    SharedOutput shared(state);
    b.load_unit(30, false, state);
    // load_unit was told false, so the 1 comes from the other unit holding the output.
    ASSERT_EQ(b.status().engaged(), 1);
    b.frontend.before_wait = [&](int waits) {
        if (waits == 0) shared.release(*b.unit);  // before Enter: not looked at yet
        if (waits == 1) {                         // before the Left key
            // Changed after start-up but before Left, so 22050 and 77 must be the values put back
            // at Esc, not the 11025 and 37 from load_unit.
            b.status().set_rate(22050);
            b.machine.memory().write8(machine::far_add(b.status_block(), driver::k_status_timer_value), 77);
        }
        // Once the program has taken the output it no longer goes by this byte: the Enter and Up
        // that follow still play.
        if (waits == 2) b.machine.memory().write8(machine::far_add(b.status_block(), driver::k_status_engaged), 1);
    };
    b.keys({machine::k_key_enter});
    b.extended(machine::k_scan_left);
    b.keys({machine::k_key_enter});
    b.extended(machine::k_scan_up);
    b.keys({machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    std::string sound = b.set_sound_line();
    EXPECT_EQ(b.calls(), Calls({"enable_output 1", "set_timer 45",         // at Left
                                sound, "start_voice 0 1",                  // Enter
                                "set_level 36", sound, "start_voice 0 1",  // Up, though engaged reads 1 again
                                "set_timer 77", "enable_output 0"}));      // Esc
    EXPECT_EQ(b.status().rate(), 22050);
}

TEST(KeyLoop, WhileEngagedTheByteIsReadAgainAtEveryExtendedKey) {
    VolumeMachine b;
    std::string state = b.folder.at("state").string();
    SharedOutput shared(state);
    b.load_unit(30, false, state);
    b.frontend.before_wait = [&](int waits) {
        // The first two Ups find the output engaged and send only 36 and 43. The third takes it
        // first, then sends 51 and plays, so the set-up calls stand in the middle of the trace.
        if (waits == 2) shared.release(*b.unit);  // before the third extended key
    };
    for (int i = 0; i < 3; ++i) b.extended(machine::k_scan_up);
    b.keys({machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    EXPECT_EQ(b.calls(), Calls({"set_level 36", "set_level 43", "enable_output 1", "set_timer 45", "set_level 51",
                                b.set_sound_line(), "start_voice 0 1", "set_timer 37", "enable_output 0"}));
}

// Ctrl-C and Ctrl-Break leave as Esc does; the end of input counts as Ctrl-C.
TEST(Leaving, EscCtrlCAndCtrlBreakRestoreEverythingOnce) {
    struct Case {
        const char* name;
        int key;
        int engaged;
    } cases[] = {
        {"Esc", machine::k_key_esc, 0},          {"Ctrl-C", machine::k_key_ctrl_c, 0},
        {"Ctrl-Break", pc::k_key_ctrl_break, 0}, {"end of input", pc::k_key_end_of_input, 0},
        {"Esc engaged", machine::k_key_esc, 1},  {"Ctrl-C engaged", machine::k_key_ctrl_c, 1},
        {"Ctrl-Break engaged", pc::k_key_ctrl_break, 1},
    };
    for (const Case& c : cases) {
        VolumeMachine b(7);
        b.load_unit(30, c.engaged);
        machine::FarPtr dos_break = b.machine.interrupts().get_vector(0x23);
        // Both values are overwritten at each wait, so the checks after the run see the state just
        // before the last key.
        machine::FarPtr hooked{};
        bool enabled_while_waiting = false;
        b.frontend.before_wait = [&](int) {
            hooked = b.machine.interrupts().get_vector(0x23);
            enabled_while_waiting = b.machine.interrupts().enabled();
        };
        b.extended(machine::k_scan_up);
        // For the end of input nothing is queued: the front end simply runs out of keys after Up.
        if (c.key != pc::k_key_end_of_input) b.keys({c.key});
        EXPECT_EQ(b.run({}), 0) << c.name;

        Calls expected = {"set_level 36"};
        // Comparing the whole list also proves that the timer and the output are given back once,
        // not twice.
        if (!c.engaged) expected = {"enable_output 1", "set_timer 45", "set_level 36", b.set_sound_line(),
                                    "start_voice 0 1", "set_timer 37", "enable_output 0"};
        EXPECT_EQ(b.calls(), expected) << c.name;
        EXPECT_EQ(b.status().rate(), volume_test::k_rate_before) << c.name;
        EXPECT_EQ(b.status().timer_value(), volume_test::k_timer_before) << c.name;
        EXPECT_FALSE(machine::same_address(hooked, dos_break)) << c.name;
        EXPECT_TRUE(enabled_while_waiting) << c.name;
        EXPECT_TRUE(machine::same_address(b.end.vectors[0x23], dos_break)) << c.name;
        EXPECT_TRUE(b.end.interrupts_enabled) << c.name;
        EXPECT_EQ(b.machine.screen().video_mode(), 7) << c.name;
        EXPECT_EQ(b.frontend.output, "") << c.name;  // not DOS's own "^C"
        // The way out has to leave all 25 rows blank, whatever the window had drawn there.
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(b.machine.screen().row_text(r), std::string(80, ' ')) << c.name << " row " << r;
        EXPECT_EQ(b.machine.screen().attr_at(1, 8), 0x07) << c.name;
    }
}

TEST(Leaving, TheRateIsTheToneRateOnlyWhileTheProgramRuns) {
    VolumeMachine b;
    b.load_unit(30, 0);
    uint16_t rate_while_waiting = 0;
    // The rate is read from the status block because setting it leaves no line in the trace.
    b.frontend.before_wait = [&](int) { rate_while_waiting = b.status().rate(); };
    b.keys({machine::k_key_esc});
    ASSERT_EQ(b.run({}), 0);
    EXPECT_EQ(rate_while_waiting, 8000);
    EXPECT_EQ(b.status().rate(), volume_test::k_rate_before);
}

}  // namespace
