// CONFIG.SYS and AUTOEXEC.BAT before and after the driver set-up, with what
// the user is told and whether the driver files were copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "part_run.h"
#include "support/forwarding_storage.h"

namespace {

using namespace install;

using install_test::clear_count;
using install_test::ends_with;
using install_test::InstallMachine;
using install_test::run_part;

// Both lines carry the recommended options, which the tests accept by typing 1. They differ only
// in the device= prefix and the driver file named.
const std::string k_device_line = "device=C:\\QUAVOX\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n";
const std::string k_command_line = "C:\\QUAVOX\\QUAVOX.COM LPT1 IRQ7 VOICES4   PITCH\r\n";

// The outcome decides more than the closing message. Only no_memory ends the run with exit code 1,
// and only declined and no_memory leave the driver files uncopied. After cannot_open or
// cannot_write the run still ends with 0 and the files are in place.
enum class Outcome { modified, declined, cannot_open, cannot_write, no_memory };

struct StartupCase {
    const char* name;
    // 1 edits CONFIG.SYS and 0 edits AUTOEXEC.BAT; the value goes straight to edit_startup_file.
    int config;
    std::optional<std::string> before;  // none: there is no such file
    std::string answer;                 // to the create question
    // None means that the file must not exist afterwards, which is not the same as an empty file.
    std::optional<std::string> after;
    Outcome outcome;
    const char* destination = "C:\\QUAVOX";
    std::function<void(InstallMachine&)> setup = nullptr;
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// A remark line of the given size in bytes, line end included.
std::string remark_of(size_t bytes) { return "REM " + std::string(bytes - 6, 'x') + "\r\n"; }

// Mounts the same host folder on C: again, now with a limit on free space. Files already written
// stay visible, and m.c still reads the result.
void limit_c(InstallMachine& m, int64_t free_bytes) {
    pc::DriveConfig c;
    c.host_folder = m.c.str();
    c.free_bytes = free_bytes;
    m.t.machine.dos().mount(2, c);
}

const std::string k_config_before = "FILES=20\r\nBUFFERS=20\r\n";

// The rows fix how an old driver line is chosen. The word is found in capitals or small letters,
// and only the first removable line goes. In AUTOEXEC.BAT a line that begins with PATH, REM, CD or
// SET is kept and the search moves on to the next. The match is on the first letters alone, so
// REMARK counts as REM, while a SET with spaces before it is removed.
std::vector<StartupCase> startup_cases() {
    // The size limit applies to the old content alone. A file of 65512 bytes still gains the 55
    // bytes of the device line and ends at 65567, while one byte more ends the run with the file
    // untouched. On the full disk, the 22 old bytes and the new line make 77, which do not fit in
    // the 40 that are free.
    return {
        {"no_file_created_on_yes", 1, std::nullopt, "y", k_device_line, Outcome::modified},
        {"no_file_left_alone_on_no", 1, std::nullopt, "n", std::nullopt, Outcome::declined},
        {"earlier_device_line_and_the_empty_lines_after_it_go", 1,
         "FILES=20\r\nDEVICE=C:\\OLD\\QUAVOX.SYS LPT2\r\n\r\n\r\nBUFFERS=20\r\n", "",
         "FILES=20\r\nBUFFERS=20\r\n" + k_device_line, Outcome::modified},
        {"autoexec_keeps_its_path_and_loses_the_old_command", 0,
         "@ECHO OFF\r\nPATH C:\\DOS;C:\\QUAVOX\r\nC:\\QUAVOX\\QUAVOX.COM LPT2 IRQ5 VOICES2 NOPITCH\r\nPROMPT $P$G\r\n", "",
         "@ECHO OFF\r\nPATH C:\\DOS;C:\\QUAVOX\r\nPROMPT $P$G\r\n" + k_command_line, Outcome::modified},
        {"set_line_with_the_word_twice_stays_and_the_search_goes_on", 0, "SET QUAVOX=C:\\QUAVOX\r\nquavox.com\r\n", "",
         "SET QUAVOX=C:\\QUAVOX\r\n" + k_command_line, Outcome::modified},
        {"lines_are_kept_by_their_first_letters_only", 0,
         "path c:\\quavox\r\nREMARK quavox\r\ncd \\quavox\r\n  SET Q=QUAVOX\r\nECHO done\r\n", "",
         "path c:\\quavox\r\nREMARK quavox\r\ncd \\quavox\r\nECHO done\r\n" + k_command_line, Outcome::modified},
        {"only_the_first_of_two_removable_lines_goes", 1, "DEVICE=C:\\A\\QUAVOX.SYS\r\nDEVICE=C:\\B\\QUAVOX.SYS\r\n", "",
         "DEVICE=C:\\B\\QUAVOX.SYS\r\n" + k_device_line, Outcome::modified},
        {"any_config_line_that_is_not_kept_goes", 1, "FILES=20\r\nINSTALL=C:\\QUAVOX\\QV.EXE\r\nBREAK=ON\r\n", "",
         "FILES=20\r\nBREAK=ON\r\n" + k_device_line, Outcome::modified},
        {"final_ctrl_z_dropped", 1, "FILES=20\r\n\x1A", "", "FILES=20\r\n" + k_device_line, Outcome::modified},
        {"root_destination", 1, "FILES=20\r\n", "", "FILES=20\r\ndevice=C:\\QUAVOX.SYS LPT1 IRQ7 VOICES4   PITCH\r\n",
         Outcome::modified, "C:\\"},
        {"empty_file_taken_as_new", 1, "", "", k_device_line, Outcome::modified},
        {"last_line_without_line_end_is_ended", 1, "FILES=20", "", "FILES=20\r\n" + k_device_line, Outcome::modified},
        {"kept_last_line_after_the_removed_one_is_ended", 1, "DEVICE=C:\\QUAVOX\\QUAVOX.SYS\r\nFILES=20", "",
         "FILES=20\r\n" + k_device_line, Outcome::modified},
        {"only_the_old_line", 1, "device=c:\\quavox\\quavox.sys", "", k_device_line, Outcome::modified},
        {"largest_file_that_fits", 1, remark_of(65512), "", remark_of(65512) + k_device_line, Outcome::modified},
        {"file_over_65512_bytes_ends_the_installer", 1, remark_of(65513), "", remark_of(65513), Outcome::no_memory},
        {"read_only_file_stays_as_it_was", 1, k_config_before, "", k_config_before, Outcome::cannot_open, "C:\\QUAVOX",
         [](InstallMachine& m) {
             // Takes away the right to write on the host file. This works only because setup runs
             // after the test has written the file's first content.
             std::filesystem::permissions(m.c.at("CONFIG.SYS"), std::filesystem::perms::owner_read);
         }},
        // The driver files go to D:, which has room; C: has none for the new content.
        {"full_disk_keeps_the_old_content", 1, k_config_before, "", k_config_before, Outcome::cannot_write,
         "D:\\QUAVOX", [](InstallMachine& m) { limit_c(m, 40); }},
        {"full_disk_leaves_no_new_file", 0, std::nullopt, "y", std::nullopt, Outcome::cannot_write, "D:\\QUAVOX",
         [](InstallMachine& m) { limit_c(m, 20); }},
    };
}

// Gives only the end of the output, since the option menus come before it. The declined text
// includes the n that was typed, as the program echoes it.
std::string ending_of(const StartupCase& c, const std::string& file) {
    switch (c.outcome) {
    case Outcome::modified:
        return "\n\n\n  File " + file + " was modified\n";
    case Outcome::declined:
        return "\n\n File " + file + " does not exist, create one? [y/n]: n\n";
    case Outcome::cannot_open:
        return "\nERROR: cannot open file " + file + "\n";
    case Outcome::cannot_write:
        return "\nERROR: cannot write file " + file + "\n";
    case Outcome::no_memory:
        return "\nERROR: not enough memory to run install\n";
    }
    return "";
}

class StartupFile : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFile, BeforeAndAfter) {
    const StartupCase& c = GetParam();
    InstallMachine m;
    // D: is mounted for every case, though only the full-disk ones install there. They need a
    // destination with room, so that the start-up file on C: is the only write that fails.
    support::TempFolder& d = m.t.mount_temp(3);
    const char* host_name = c.config ? "CONFIG.SYS" : "AUTOEXEC.BAT";
    const std::string file = std::string("C:\\") + host_name;
    m.a.write_file("QUAVOX.SYS", "sys");
    m.a.write_file("QUAVOX.COM", "com");
    if (c.before) m.c.write_file(host_name, *c.before);
    if (c.setup) c.setup(m);

    // The 1 accepts the recommended options, and the answer is read only if the create question
    // appears. Both calls belong to one run: the first prepares the new content beside the old
    // file, and the second moves it into place. The second is called even after a refusal or an
    // error, and must then change nothing.
    int code = run_part(m, c.destination, "1\r" + c.answer, [&](Install& in) {
        edit_startup_file(in, c.config);
        place_staged_file(in);
    });

    EXPECT_EQ(code, c.outcome == Outcome::no_memory ? 1 : 0);
    EXPECT_TRUE(ends_with(m.output(), ending_of(c, file))) << m.output();
    // A file that exists, even an empty one, must be edited without the create question.
    if (c.before && c.outcome == Outcome::modified) {
        EXPECT_EQ(m.output().find("does not exist"), std::string::npos);
    }
    // The screen is cleared for the "modified" message only: an error stays.
    EXPECT_EQ(clear_count(m.t.frontend), c.outcome == Outcome::modified ? 1 : 0);
    // Existence is checked by itself, because a missing file reads back as an empty string, just
    // as the driver files do below when they were not copied.
    EXPECT_EQ(m.c.exists(host_name), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(m.c.read_file(host_name), *c.after);
    }
    // The new content is staged under a name such as CONFIG.QV$, and no such file may remain,
    // whatever the outcome.
    for (const std::string& name : m.c.names()) EXPECT_EQ(name.find(".QV"), std::string::npos) << name;

    bool copied = c.outcome != Outcome::declined && c.outcome != Outcome::no_memory;
    // A root destination puts the driver files straight into C:, with no QUAVOX folder.
    std::string dest = std::string(c.destination) == "C:\\" ? "" : "QUAVOX/";
    support::TempFolder& dest_drive = c.destination[0] == 'D' ? d : m.c;
    EXPECT_EQ(dest_drive.read_file(dest + "QUAVOX.SYS"), copied ? "sys" : "");
    EXPECT_EQ(dest_drive.read_file(dest + "QUAVOX.COM"), copied ? "com" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupFile, ::testing::ValuesIn(startup_cases()),
                         install_test::CaseName());

// A start-up file that is a host link: the file it points at is edited, and
// the link stays. A link that leads out of the drive is refused.
TEST(StartupFileLink, TheFileItPointsAtIsReplaced) {
    struct Case {
        const char* name;
        const char* link_to;  // from C:'s folder; an absolute path lies outside it
        const char* target;   // the file it points at, from C:'s folder
        std::string said;
        std::string after;  // of the target
    };
    const support::TempFolder outside;
    const std::string outside_file = outside.str() + "/CONFIG.SYS";
    const Case cases[] = {
        {"link inside the drive", "BOOT/REAL.SYS", "BOOT/REAL.SYS", "\n\n\n  File C:\\CONFIG.SYS was modified\n",
         k_config_before + k_device_line},
        {"link to a link inside the drive", "LINK2.SYS", "BOOT/REAL.SYS",
         "\n\n\n  File C:\\CONFIG.SYS was modified\n", k_config_before + k_device_line},
        {"link leading out of the drive", outside_file.c_str(), "", "\nERROR: cannot open file C:\\CONFIG.SYS\n",
         k_config_before},
    };
    for (const Case& c : cases) {
        InstallMachine m;
        m.a.write_file("QUAVOX.SYS", "sys");
        m.a.write_file("QUAVOX.COM", "com");
        m.c.write_file("BOOT/REAL.SYS", k_config_before);
        // The outside folder is shared by all the cases, so its file is written afresh for each.
        outside.write_file("CONFIG.SYS", k_config_before);
        // LINK2.SYS is made in every case, though only the second goes through it, so that the
        // same listing of C: holds for all. A relative link is resolved from the folder it lies
        // in, here the root of C:.
        std::filesystem::create_symlink("BOOT/REAL.SYS", m.c.at("LINK2.SYS"));
        std::filesystem::create_symlink(c.link_to, m.c.at("CONFIG.SYS"));

        run_part(m, "C:\\QUAVOX", "1\ry", [](Install& in) {
            edit_startup_file(in, 1);
            place_staged_file(in);
        });

        EXPECT_TRUE(ends_with(m.output(), c.said)) << c.name << ": " << m.output();
        // Moving the new file onto the name CONFIG.SYS would turn the link into an ordinary file,
        // so the edit has to follow the links first and replace the file at their end.
        EXPECT_TRUE(std::filesystem::is_symlink(m.c.at("CONFIG.SYS"))) << c.name;
        EXPECT_EQ(std::filesystem::read_symlink(m.c.at("CONFIG.SYS")), c.link_to) << c.name;
        // The refused link has no target inside the drive, so its empty name means there is
        // nothing to compare here.
        if (c.target[0]) {
            EXPECT_EQ(m.c.read_file(c.target), c.after) << c.name;
        }
        EXPECT_EQ(outside.read_file("CONFIG.SYS"), k_config_before) << c.name;
        // The listing also shows that no staged or set-aside file was left next to the real one.
        EXPECT_EQ(m.c.names("BOOT"), (std::vector<std::string>{"REAL.SYS"})) << c.name;
        EXPECT_EQ(m.c.names(), (std::vector<std::string>{"BOOT", "CONFIG.SYS", "LINK2.SYS", "QUAVOX"})) << c.name;
    }
}

// The new file cannot be moved into the old one's place: the old one, moved
// aside first, is put back whole, and nothing of the attempt is left.
TEST(StartupFileFailure, ARenameThatFailsPutsTheOldFileBack) {
    InstallMachine m;
    m.c.write_file("CONFIG.SYS", "FILES=20\r\n");
    // The storage serves the folder of C: but refuses the rename that involves CONFIG.QV$, the
    // staged file. The test keeps its own pointer to it, so the refusals can be counted after the
    // run.
    auto storage = std::make_shared<support::FailingRenameStorage>(m.c.str(), "CONFIG.QV$");
    pc::DriveConfig config;
    config.storage = storage;
    m.t.machine.dos().mount(2, config);
    int staged = -1, placed = -1;
    run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
        const char text[] = "DEVICE=C:\\QUAVOX\\QUAVOX.SYS\r\n";
        // The length leaves out the zero byte that ends the literal, which must not reach the
        // file.
        FilePiece piece{text, long(sizeof text - 1)};
        staged = stage_file(in, "C:\\CONFIG.SYS", 1, &piece, 1);
        placed = place_staged_file(in);
    });
    // Staging has to succeed, or the checks below would pass without the move ever being tried.
    // The single refusal then shows that the old file's way back was not blocked.
    ASSERT_EQ(staged, k_replace_done);
    EXPECT_EQ(storage->refused, 1);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(m.c.read_file("CONFIG.SYS"), "FILES=20\r\n");
    for (const std::string& name : m.c.names()) EXPECT_EQ(name.find(".QV"), std::string::npos) << name;
}

// The text in a DOS memory block of its own, as the edit keeps it.
FarText far_text(Install& in, const std::string& text) {
    // DOS hands out memory in paragraphs of 16 bytes. The added one covers the remainder: 19 bytes
    // take 2 paragraphs, and the largest text of 65512 bytes takes 4095, or 65520 bytes. An empty
    // text still gets one.
    FarText far{&in.machine, machine::dos_allocate_memory(in.machine, uint16_t(text.size() / 16 + 1)), long(text.size())};
    for (size_t i = 0; i < text.size(); ++i) machine::far_write8(in.machine, far_text_at(far, long(i)), uint8_t(text[i]));
    return far;
}

TEST(FindRemovableLine, SpanRunsOverTheLineEndsAfterIt) {
    InstallMachine m;
    // The line with the word starts at offset 3 and its own line end stops at 13. The bare line
    // feed and the empty line after it carry the span on to 16, where C begins.
    const std::string text = "A\r\nB QUAVOX\r\n\n\r\nC\r\n";
    run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
        FarText far = far_text(in, text);
        ASSERT_NE(far.segment, 0);
        long start = -1, end = -1;
        ASSERT_EQ(find_removable_line(far, 0, &start, &end), 1);
        EXPECT_EQ(text.substr(size_t(start), size_t(end - start)), "B QUAVOX\r\n\n\r\n");
        // Cut short inside the word, the text names nothing.
        far.size = 7;
        EXPECT_EQ(find_removable_line(far, 0, &start, &end), 0);
    });
}

// Past the first 64 KB of offsets and across the edges of the search's
// windows, the word is found where it is.
TEST(FindRemovableLine, FoundAnywhereInTheLargestFile) {
    // At 508 to 511 the six letters lie across offset 512, and at 512 they start right on it.
    // 40000 is beyond a signed 16-bit offset, and 65506 is the last place where the word fits into
    // 65512 bytes.
    for (long at : {0L, 508L, 509L, 510L, 511L, 512L, 40000L, 65506L}) {
        InstallMachine m;
        // The text has no line end, so it is one single line and the span found must cover all of
        // it, wherever the word stands.
        std::string text(65512, 'x');
        text.replace(size_t(at), 6, "quavox");
        run_part(m, "C:\\QUAVOX", "", [&](Install& in) {
            FarText far = far_text(in, text);
            ASSERT_NE(far.segment, 0);
            long start = -1, end = -1;
            ASSERT_EQ(find_removable_line(far, 0, &start, &end), 1) << at;
            EXPECT_EQ(start, 0) << at;
            EXPECT_EQ(end, 65512) << at;
            text[size_t(at)] = 'x';
            // Spoiling the first letter must make the search fail, which shows that the match came
            // from this place and not from elsewhere in the text.
            machine::far_write8(in.machine, far_text_at(far, at), uint8_t('x'));
            EXPECT_EQ(find_removable_line(far, 0, &start, &end), 0) << at;
        });
    }
}

}  // namespace
