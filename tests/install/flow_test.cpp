/*
 * Runs the whole installer from its first screen to its exit code, with the keys scripted and the
 * disks simulated. Most runs come from one table: a case prepares the machine, types its answers,
 * and then checks the texts in order, the texts that must be absent, and the state of drives and
 * files. Further tests call the free-space check directly and compare the opening screens
 * character for character. Unused keys or a wait for missing ones fail a table run, so a change to
 * the sequence of questions has to be matched in the scripts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "install_machine.h"

namespace {

using namespace install;

using install_test::clear_count;
using install_test::count_of;
using install_test::first_missing_in_order;
using install_test::InstallMachine;

// This and the key strings below are used to build k_flow_cases. Objects in one source file are
// initialised from top to bottom, so they must stay above the table.
const std::string k_prompt = "\n\n\nDestination path [ C:\\QUAVOX ]: ";
// Only the heading of the menu is needed to find or count it; the full text stands with the
// screens further down.
const char* const k_method_menu = "\n\n\n\n Do you want to have the QUAVOX driver installed:\n";
const char* const k_full_system_question = "\n\nDo you wish to install the entire QUAVOX system? [y/n]: ";
const char* const k_complete = "\n\nInstallation complete.\n";
const char* const k_reboot = "Reboot your computer before running the Quavox utilities.\n";
// The 730 Kbytes are counted in thousands: 730,000 bytes are enough and 729,999 are not.
const char* const k_space_error =
    "\nERROR - Insufficient disk space for full system!"
    "\n        730 Kbytes are required\n"
    "\nInstallation aborted.\n";

// The keys of a hard-disk run after the destination: any key after the
// driver explanation, the load method, proceed with the recommended options.
// Method 3 and 1 (with a CONFIG.SYS already on C:) ask nothing more during
// the set-up.
const std::string k_batch_file = "x3\r1\r";
const std::string k_config_sys = "x1\r1\r";

// Drive number 3 is D:. QUAVOX is made at once, so a run to D:\QUAVOX finds its directory and
// prints nothing about creating it.
void mount_d(InstallMachine& m, int64_t free_bytes = -1) {
    pc::DriveConfig d;
    d.free_bytes = free_bytes;
    m.t.mount_temp(3, d).make_folder("QUAVOX");
}

void space_fixture(InstallMachine& m, int64_t free_bytes) {
    // Only D: has a limit, and nothing is written there before the check:
    // CONFIG.SYS is on C:, and A: holds no driver files to copy.
    mount_d(m, free_bytes);
    // With this file present, load method 1 changes it without asking a further question, as the
    // script k_config_sys expects.
    m.c.write_file("CONFIG.SYS", "FILES=20\r\n");
    // An empty list leaves nothing to copy, so the run that has just enough space ends without
    // asking for a diskette.
    m.a.write_file("INSTALL.DAT", "");
}

std::string current_dir(InstallMachine& m, int drive) {
    char buf[64];
    // This DOS call counts drives from 1 for A:, with 0 for the default drive, while the tests
    // count from 0. The path comes back without a leading backslash, so the root is an empty
    // string; the error text cannot be mistaken for it.
    if (!machine::dos_current_directory(m.t.machine, drive + 1, buf)) return "<error>";
    return buf;
}

// One scripted run. setup and check may be null, and an empty list checks nothing.
struct FlowCase {
    const char* name;
    std::function<void(InstallMachine&)> setup;
    std::string typed;
    int exit_code;
    // A text given twice must appear twice, each one after the text before it.
    std::vector<std::string> in_order;
    std::vector<std::string> absent;
    std::function<void(InstallMachine&)> check;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

// The simulated clock starts at noon, so the time a run took is the clock's reading less this
// value.
const uint64_t k_noon_ms = 12 * 3600 * 1000ull;

// The key strings join up in the order of the questions. "\r" + k_batch_file + "n" takes the
// default destination, passes the explanation, picks method 3 and the recommended options, and
// declines the full system. A refused destination brings the prompt back, so those cases type a
// second one, often just Enter, before going on.
const FlowCase k_flow_cases[] = {
    {"started_from_c",
     [](InstallMachine& m) { machine::dos_select_drive(m.t.machine, 2); },
     "", 0, {}, {},
     [](InstallMachine& m) {
         // The run stops before the introduction: no key is read, the exit code is 0, and these
         // instructions are all that is printed.
         EXPECT_EQ(m.output(),
                   "\n\nERROR: cannot install from hard disk . . .\n"
                   "\n       (1) First insert disk in drive A:"
                   "\n       (2) Type A: and press <ENTER>"
                   "\n       (3) Type INSTALL and press <ENTER>\n");
     }},
    {"enter_alone_takes_c_quavox",
     nullptr, "\r" + k_batch_file + "n", 0,
     {k_prompt, "\nDirectory \\QUAVOX has been created.\n", "This can be accomplished", k_method_menu,
      k_full_system_question, "n\n\nPLEASE NOTE:\n", "\n   QVOX\nfrom within the C:\\QUAVOX directory\n"},
     {k_complete, "Invalid drive"},
     [](InstallMachine& m) {
         // The run moves to the destination and stays there, so the closing advice to type QVOX
         // works at once.
         EXPECT_EQ(machine::dos_default_drive(m.t.machine), 2);
         EXPECT_TRUE(m.c.exists("QUAVOX"));
         EXPECT_EQ(current_dir(m, 2), "QUAVOX");
         // The pause after "has been created" ran on the machine's clock.
         EXPECT_GE(m.t.time.now_ms() - k_noon_ms, 2000u);
     }},
    // DOS makes no directory named with a trailing backslash: the prompt
    // comes again, and the default is taken.
    {"trailing_backslash_is_refused_by_dos",
     nullptr, "c:\\quavox\\\r\r" + k_batch_file + "n", 0,
     {"\nUnable to create directory \\QUAVOX\\" + k_prompt, "\nDirectory \\QUAVOX has been created.\n",
      "\nfrom within the C:\\QUAVOX directory\n"}, {},
     [](InstallMachine& m) { EXPECT_TRUE(m.c.exists("QUAVOX")); }},
    {"bare_drive_is_its_root",
     [](InstallMachine& m) { mount_d(m); }, "d:\r" + k_batch_file + "n", 0,
     {"This can be accomplished", "\nfrom within the D:\\ directory\n"}, {"has been created"},
     [](InstallMachine& m) {
         // The bare drive gets a backslash and means the root. That exists already, so no
         // directory is created, and the current directory reads as empty.
         EXPECT_EQ(machine::dos_default_drive(m.t.machine), 3);
         EXPECT_EQ(current_dir(m, 3), "");
     }},
    // The backslash goes onto a reply of two characters as typed: with a
    // blank after it, the drive names no directory, which cannot be made.
    {"bare_drive_with_a_blank_is_not_its_root",
     nullptr, "C: \r\r" + k_batch_file + "n", 0,
     {"\nUnable to create directory " + k_prompt, "\nDirectory \\QUAVOX has been created.\n"}, {}, nullptr},
    {"blanks_are_removed",
     nullptr, "C: \\MY DIR\r" + k_batch_file + "n", 0,
     {"\nDirectory \\MYDIR has been created.\n", "\nfrom within the C:\\MYDIR directory\n"}, {},
     [](InstallMachine& m) { EXPECT_TRUE(m.c.exists("MYDIR")); }},
    {"directory_without_backslash_is_taken_from_the_root",
     [](InstallMachine& m) {
         // The current directory of C: is moved to OTHER. If "c:quavox" were taken as DOS takes
         // it, relative to that directory, the files would end up in C:\OTHER\QUAVOX.
         m.a.write_file("QUAVOX.COM", "com");
         m.c.make_folder("OTHER");
         machine::dos_change_directory(m.t.machine, "C:\\OTHER");
     },
     "c:quavox\r" + k_batch_file + "n", 0,
     {"\nDirectory \\QUAVOX has been created.\n", "\nfrom within the C:\\QUAVOX directory\n"},
     {"ERROR", "not found"},
     [](InstallMachine& m) {
         EXPECT_EQ(m.c.read_file("QUAVOX/QVOX.BAT"), "QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\r\n");
         EXPECT_EQ(m.c.read_file("QUAVOX/QUAVOX.COM"), "com");
         // An empty OTHER proves that the path was taken from the root.
         EXPECT_TRUE(m.c.names("OTHER").empty());
     }},
    // The backslash fits a reply of 254 characters; one of 255 is left as typed.
    {"longest_replies_without_backslash",
     // A line holds 254 characters: the longest still has room for the backslash.
     nullptr, "c:" + std::string(251, 'x') + "\rc:" + std::string(253, 'x') + "\r\r" + k_batch_file + "n", 0,
     {"\nUnable to create directory \\" + std::string(251, 'X') + k_prompt,
      "\nUnable to create directory \\" + std::string(252, 'X') + k_prompt, "\nDirectory \\QUAVOX has been created.\n"},
     {}, nullptr},
    // DOS takes 79 characters of a path after the drive: a directory of 79
    // after the root is not found, though its name would be cut to eight.
    {"destination_longer_than_dos_takes_is_refused",
     nullptr, "c:\\" + std::string(79, 'f') + "\r\r" + k_batch_file + "n", 0,
     {"\nUnable to create directory \\" + std::string(79, 'F') + k_prompt, "\nDirectory \\QUAVOX has been created.\n"},
     {}, [](InstallMachine& m) { EXPECT_FALSE(m.c.exists("FFFFFFFF")); }},
    {"reply_without_colon_repeats_the_prompt_silently",
     nullptr, "QUAVOX\r\\QUAVOX\r\r" + k_batch_file + "n", 0,
     {k_prompt + k_prompt + k_prompt + "\nDirectory \\QUAVOX has been created.\n"}, {}, nullptr},
    {"diskette_destination",
     nullptr, "A:\rx1\r", 0,
     {"This is accomplished by", "\nloading the driver prior to running the application.",
      "\n\n\n\nThe recommended options for your computer are:\n", k_complete,
      "\nPLEASE NOTE:\n\nBefore running the Quavox utilities, always type:\n   QVOX\nfound on Quavox disk one\n"},
     {k_method_menu, k_full_system_question, "Invalid drive", "from within"},
     [](InstallMachine& m) {
         // A diskette run has no menu of load methods: it makes QVOX.BAT in the root of A:, leaves
         // the default drive alone and writes nothing to C:.
         EXPECT_EQ(machine::dos_default_drive(m.t.machine), 0);
         EXPECT_EQ(m.a.read_file("QVOX.BAT"), "QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\r\n");
         EXPECT_TRUE(m.c.names().empty());
     }},
    {"write_protected_diskette_is_no_complete_installation",
     [](InstallMachine& m) {
         // A: is mounted again on its own folder, so the installer's files are still on the
         // diskette and only writing to it fails.
         pc::DriveConfig ro;
         ro.host_folder = m.a.str();
         ro.read_only = true;
         m.t.machine.dos().mount(0, ro);
     },
     "A:\rx1\rf", 1,  // f: fail at DOS's write-protect question
     {"\nERROR: cannot open file A:\\QVOX.BAT\n"},
     {k_complete, "always type"},
     [](InstallMachine& m) { EXPECT_FALSE(m.a.exists("QVOX.BAT")); }},
    {"diskette_destination_is_not_tested",
     nullptr, "b:\\\rx1\r", 0,  // no B: drive at all
     {k_complete, "\nfound on Quavox disk one\n"}, {"Invalid drive", k_method_menu}, nullptr},
    {"drive_without_a_disk",
     [](InstallMachine& m) {
         // The host folder is never made, so E: is a known drive with no disk in it. The installer
         // must treat it like a letter without a drive and keep DOS's own question off the screen.
         pc::DriveConfig empty;
         empty.host_folder = m.a.str() + "/no-disk-here";
         m.t.machine.dos().mount(4, empty);
     },
     "E:\\QUAVOX\r\r" + k_batch_file + "n", 0,
     {k_prompt, "\nInvalid drive specified\n" + k_prompt, "\nDirectory \\QUAVOX has been created.\n"},
     {"Abort, Retry, Fail?", "Not ready"},
     [](InstallMachine& m) {
         // The drive test replaces the critical-error vector for a moment; after the run it must
         // be back, even though this test failed on E:.
         EXPECT_TRUE(machine::same_address(m.end.vectors[0x24], m.t.machine.interrupts().get_vector(0x24)));
         // The failed E: must not stay selected: the default drive is the one accepted afterwards,
         // C:.
         EXPECT_EQ(machine::dos_default_drive(m.t.machine), 2);
     }},
    {"letter_of_no_drive",
     nullptr, "F:\\QUAVOX\r\r" + k_batch_file + "n", 0,
     {"\nInvalid drive specified\n" + k_prompt, "from within the C:\\QUAVOX directory"}, {"Abort, Retry, Fail?"},
     nullptr},
    {"missing_parent_directory",
     nullptr, "C:\\A\\B\r\r" + k_batch_file + "n", 0,
     {"\nUnable to create directory \\A\\B" + k_prompt, "\nDirectory \\QUAVOX has been created.\n"}, {},
     [](InstallMachine& m) { EXPECT_FALSE(m.c.exists("A")); }},
    {"existing_directory_no_message_no_pause",
     [](InstallMachine& m) { m.c.make_folder("QUAVOX"); }, "\r" + k_batch_file + "n", 0,
     {"\nfrom within the C:\\QUAVOX directory\n"}, {"has been created", "Unable"},
     [](InstallMachine& m) {
         // The pause belongs to the message about a new directory, so with the directory in place
         // no time passes at all.
         EXPECT_EQ(m.t.time.now_ms(), k_noon_ms);  // the clock was never read
         EXPECT_EQ(current_dir(m, 2), "QUAVOX");
     }},
    {"invalid_load_method_shows_the_menu_again",
     [](InstallMachine& m) { m.c.write_file("CONFIG.SYS", "FILES=20\r\n"); },
     "\rx4\r0\r\r1\r1\rn", 0, {k_method_menu, k_method_menu, k_method_menu, k_method_menu, k_reboot}, {},
     [](InstallMachine& m) {
         // The replies 4, 0 and Enter are refused and 1 is taken, which makes four showings of the
         // menu.
         EXPECT_EQ(count_of(m.output(), k_method_menu), 4);
         // Each menu on a cleared screen, besides the introduction, the
         // explanation, the options summary and the "modified" message.
         EXPECT_EQ(clear_count(m.t.frontend), 8);
     }},
    {"no_to_the_full_system",
     [](InstallMachine& m) { m.c.write_file("CONFIG.SYS", "FILES=20\r\n"); }, "\r" + k_config_sys + "n", 0,
     {std::string(k_full_system_question) + "n\n" + k_reboot}, {k_complete, "Copying files"}, nullptr},
    {"space_one_byte_short",
     [](InstallMachine& m) { space_fixture(m, 729999); }, "D:\\QUAVOX\r" + k_config_sys + "y", 1,
     {std::string(k_full_system_question) + "y\n" + k_space_error}, {k_complete, k_reboot}, nullptr},
    {"space_exactly_enough",
     [](InstallMachine& m) { space_fixture(m, 730000); }, "D:\\QUAVOX\r" + k_config_sys + "y", 0,
     {std::string(k_full_system_question) + "y\n", k_complete, k_reboot}, {"Insufficient"}, nullptr},
    {"no_memory_for_the_copy_buffer",
     [](InstallMachine& m) { m.t.machine.heap().fail_after(0); }, "", 1, {}, {},
     [](InstallMachine& m) { EXPECT_EQ(m.output(), "\nERROR: not enough memory to run install\n"); }},
};

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, ScriptedRun) {
    const FlowCase& c = GetParam();
    InstallMachine m;
    // Empty driver files: copied without taking any of a limited drive's room.
    m.a.write_file("QUAVOX.SYS", "");
    m.a.write_file("QUAVOX.COM", "");
    // The set-up runs after the empty driver files are written, so a case can replace them, as the
    // one with its own QUAVOX.COM does, or write-protect the diskette that holds them.
    if (c.setup) c.setup(m);
    EXPECT_EQ(m.run(c.typed), c.exit_code);
    // An empty result means that each text was found after the one before it.
    EXPECT_EQ(first_missing_in_order(m.output(), c.in_order), "");
    for (const std::string& text : c.absent) EXPECT_EQ(m.output().find(text), std::string::npos) << text;
    if (c.check) c.check(m);
    // Every answer typed was used, and nothing more was waited for.
    EXPECT_FALSE(m.t.machine.console().input_ended());
}

INSTANTIATE_TEST_SUITE_P(Cases, Flow, ::testing::ValuesIn(k_flow_cases),
                         install_test::CaseName());

TEST(FreeSpace, FullSystemNeeds730000BytesOnTheDestinationDrive) {
    struct Case {
        int64_t free_bytes;  // on D:; negative: there is no D:
        int enough;
    };
    // The figures sit on both sides of the limit and then test the arithmetic. The largest, 65,535
    // * 64 * 512 = 2,147,450,880, is 32,768 bytes below 2^31, so it still fits a signed 32-bit
    // number but is far too large for 16 bits.
    const Case cases[] = {
        {729999, 0}, {730000, 1}, {0, 0},
        {32 * 1024 * 1024, 1},  // clusters times sectors per cluster is 65,536: more than 16 bits
        {int64_t(65535) * 64 * 512, 1},
        {-1, 0},
    };
    for (const Case& c : cases) {
        InstallMachine m;
        // Without a D: the check must answer that there is not enough space, not fail in some
        // other way.
        if (c.free_bytes >= 0) mount_d(m, c.free_bytes);
        Install in(m.t.machine);
        // The check reads the drive number from the state, so no destination has to be split
        // first.
        in.state.dest_drive = 3;
        EXPECT_EQ(enough_space_for_full_system(in), c.enough) << c.free_bytes;
    }
}

const char* const k_introduction =
    "\n                   QUAVOX STEREO SOFTWARE INSTALLATION\n"
    "\nThis program will optimize your system to run the Quavox Stereo software."
    "\nYou will also be given the option of installing the software to your hard"
    "\ndrive.  730 Kbytes must be free on your hard disk to install the full system."
    "\nPressing <CTRL> C at any time will abort the install program.\n"
    "\nAt the following prompt, select the drive and path you wish the software to"
    "\nto be installed to and press <ENTER>.  If you want to use the default drive"
    "\nand directory of C:\\QUAVOX, simply press <ENTER> without specifying a drive"
    "\nor path.\n"
    "\nNOTE:  Single and Dual disk drive users, type the letter designation of the"
    "\n       drive containing this install program (A: or B:).\n";

// The text stops in mid-paragraph after two blanks, since the hard-disk or diskette wording
// continues on the same line.
const char* const k_explanation_start =
    "\nIn order to run application programs utilizing Quavox Stereo, the Quavox"
    "\ndriver must be resident in the computer memory.  ";

// This wording is for destinations other than A: and B:, where loading at boot time is on offer.
const char* const k_explanation_hard_disk =
    "This can be accomplished"
    "\nautomatically at the computer boot time, or manually prior to running the"
    "\napplication.  The driver can be loaded with several options in order to"
    "\nachieve the best performance.\n";

// This wording prepares the user for the batch file, because a diskette run never asks for a load
// method.
const char* const k_explanation_diskette =
    "This is accomplished by"
    "\nloading the driver prior to running the application.  A batch file will"
    "\nbe created that allows you to do this easily.  The driver can be loaded"
    "\nwith several options in order to achieve the best performance.\n";

// Both kinds of run share this part. It ends without a line break, as the program waits for a key
// right there.
const char* const k_explanation_options =
    "\nThe options are:\n"
    "\n  - Parallel printer port selection (This is where you physically attach"
    "\n    your Quavox Stereo unit).  The default selection is LPT1.  You may"
    "\n    choose ports LPT2 or LPT3 if they are available.\n"
    "\n  - IRQ (Interrupt Request setting).  This may vary from port to port.  Most"
    "\n    parallel printer ports are set to IRQ5 or IRQ7.  The default will be IRQ7.\n"
    "\n  - Number of voices playing concurrently.  Default for slower computers"
    "\n    (PC XT) is 2 voices.  Faster computers such as the PC AT 286 and 386 have"
    "\n    a default of 4 voices.\n"
    "\n  - Pitch shifting.  Select 'disable' for slower computers, 'enable' for"
    "\n    faster computers.\n"
    "\n\n  . . . press any key to continue";

// This begins with the same words as k_method_menu, so a change to the heading has to be made in
// both.
const char* const k_method_menu_text =
    "\n\n\n\n Do you want to have the QUAVOX driver installed:\n"
    "\n 1.  At boot time - install will modify your CONFIG.SYS file"
    "\n 2.  At boot time - install will modify your AUTOEXEC.BAT file"
    "\n 3.  Manually, install will not modify any of your files."
    "\n\n Please enter number [1,2,3]: ";

const char* const k_proceed_menu =
    "\n Do you want to:\n"
    "\n 1.  Proceed with the recommended parameters"
    "\n 2.  Select different parameters"
    "\n\n Please enter number [1,2]: ";

// Only voices and pitch depend on the processor in these tests; the port and the interrupt are
// LPT1 and IRQ7 on both machines. The first piece is made a std::string so that the parts can be
// joined with +.
std::string summary(const char* voices, const char* pitch) {
    return std::string("\n\n\n\nThe recommended options for your computer are:\n") +
           "\n    Parallel port:    LPT1"
           "\n    Interrupt:        IRQ7"
           "\n    Number of voices: " + voices + "\n    Pitch shift:      " + pitch + "\n";
}

TEST(FlowScreens, HardDiskRunUpToTheOptionDialogue) {
    InstallMachine m;
    // An existing directory keeps the creation message from coming between the prompt and the
    // explanation.
    m.c.make_folder("QUAVOX");
    // Keys typed ahead before each wait are flushed: only those typed at the wait count.
    m.t.frontend.type_ahead("zz\r");
    m.run("\r" + k_batch_file + "n");
    // The pieces stand in the order in which the screens are printed, with nothing between them,
    // so a stray line break or an extra message would fail the comparison.
    std::string expected = std::string(k_introduction) + k_prompt + k_explanation_start + k_explanation_hard_disk +
                           k_explanation_options + k_method_menu_text + summary("4", "PITCH") + k_proceed_menu;
    // Only the beginning is compared; what follows the proceed menu is left to the table of runs.
    EXPECT_EQ(m.output().substr(0, expected.size()), expected);
    // Introduction, explanation, method menu, options summary; the proceed
    // menu follows the summary on the same screen, and QVOX.BAT clears nothing.
    EXPECT_EQ(clear_count(m.t.frontend), 4);
}

TEST(FlowScreens, DisketteRunOnAnXt) {
    pc::MachineConfig config;
    // An 8088 changes the recommendation to 2 voices without pitch shift, where the default
    // machine gets 4 voices with it.
    config.cpu = pc::CpuClass::i8088;
    InstallMachine m(config);
    // The drive letter is typed small, and one choice is enough: 1 accepts the recommended
    // options, as no load method is asked for.
    m.run("a:\rx1\r");
    std::string expected = std::string(k_introduction) + k_prompt + k_explanation_start + k_explanation_diskette +
                           k_explanation_options + summary("2", "NO PITCH") + k_proceed_menu;
    EXPECT_EQ(m.output().substr(0, expected.size()), expected);
    // There is one clear fewer than on the hard-disk run, since the screen with the load methods
    // is not shown.
    EXPECT_EQ(clear_count(m.t.frontend), 3);
}

}  // namespace
