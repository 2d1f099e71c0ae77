// The same DOS calls on a drive over a host folder and on a drive held in
// memory give the same answers: the DOS rules live above the storage, so a
// drive only changes where the bytes are.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "support/test_machine.h"

namespace {

using support::TestMachine;

// What a call gave: its result, and the DOS error when it failed.
std::string answer(machine::Machine& m, long result) {
    // A result of 10 gives "10 ", and -1 with error 19 gives "-1/e19 ". Zero counts as a failure
    // too, so a call that may rightly return 0, such as an empty write, also shows the last error.
    // That is harmless here, as both drives have made the same calls before it.
    std::string text = std::to_string(result);
    if (result <= 0) text += "/e" + std::to_string(machine::dos_last_error(m));
    return text + " ";
}

// Lists each match as name:attributes:size and closes with the error that ended the search, so a
// folder without matches can be told from a folder that doesn't exist.
std::string search(machine::Machine& m, const char* pattern, int attrib) {
    machine::FindData dta;
    std::string out;
    // dta carries the state of the search from one call to the next, so the same block must be
    // passed on until no match is left.
    for (int ok = machine::dos_find_first(m, pattern, attrib, dta); ok; ok = machine::dos_find_next(m, dta))
        out += std::string(reinterpret_cast<const char*>(dta.name)) + ":" + std::to_string(dta.attrib) + ":" +
               std::to_string(dta.size) + " ";
    return out + "end/e" + std::to_string(machine::dos_last_error(m)) + " ";
}

// Gives the first 256 bytes of a file in brackets, so an empty file reads "[] " and can't be
// mistaken for a failed open, which gives the handle and error instead.
std::string read_all(machine::Machine& m, const char* path) {
    int h = machine::dos_open(m, path, machine::k_open_read);
    if (h < 0) return answer(m, h);
    char buffer[256];
    long n = machine::dos_read(m, h, buffer, sizeof buffer);
    machine::dos_close(m, h);
    return n < 0 ? answer(m, n) : "[" + std::string(buffer, size_t(n)) + "] ";
}

// The answers of calls made one after another, in order.
struct Log {
    machine::Machine& m;
    std::string text;
    // Hands the result back, so a call can be logged and its handle used in one statement.
    long operator()(long result) {
        text += answer(m, result);
        return result;
    }
    // Adds text without an error code, for values that are not the result of a call.
    void note(const std::string& more) { text += more + " "; }
};

struct Case {
    const char* name;
    int64_t free_bytes;  // the drive's free-space limit; negative: none
    bool read_only;
    std::function<void(Log&)> calls;
    const char* must_contain;  // a part of the answers known to be right
};

// Multiplies the three figures DOS reports into bytes for C:, which is 3 when counting from 1. The
// first factor is widened so the product is worked out in long. Failure gives -1, which stays
// apart from the 0 of a full disk.
long shown_free(machine::Machine& m) {
    machine::DiskFree f;
    if (!machine::dos_free_space(m, 3, f)) return -1;
    return long(f.avail_clusters) * f.sectors_per_cluster * f.bytes_per_sector;
}

const Case k_cases[] = {
    {"search_shows_aliases_hidden_files_and_folders", -1, false,
     [](Log& log) {
         // The attribute mask adds folders and hidden files to the ordinary ones; 0 leaves both
         // out. In the expected "README.TXT:32:5", 32 is the archive attribute and 5 the length of
         // "hello".
         log.note(search(log.m, "C:\\*.*", machine::k_attr_directory | machine::k_attr_hidden));
         log.note(search(log.m, "C:\\*.*", 0));
         log.note(search(log.m, "C:\\SOUNDS\\*.QV?", machine::k_attr_directory));
         log.note(search(log.m, "C:\\SOUNDS\\*.*", machine::k_attr_directory));
         log.note(search(log.m, "C:\\NONE\\*.*", 0));
     },
     "README.TXT:32:5 "},
    {"names_open_by_alias_any_case_and_cut_to_8_3", -1, false,
     [](Log& log) {
         machine::FindData dta;
         // The short name is made by the drive, so it is looked up and not written out. Of the
         // files laid out by run_on, just "a long name.txt" fits the pattern.
         std::string alias = machine::dos_find_first(log.m, "C:\\A*.TXT", 0, dta) ? reinterpret_cast<const char*>(dta.name) : "";
         log.note(alias);
         // README.TXTX loses its fourth extension letter and opens README.TXT. The path with two
         // ".." climbs past the root and has to stay there. The last three name a missing file, a
         // missing folder, and a folder where a file is wanted.
         for (std::string path : {"C:\\" + alias, std::string("c:\\sounds\\a.qv1"), std::string("C:\\README.TXTX"),
                                  std::string("C:\\SOUNDS\\..\\..\\README.TXT"), std::string("C:\\MISSING.TXT"),
                                  std::string("C:\\NOPE\\A.QV1"), std::string("C:\\SOUNDS")})
             log.note(read_all(log.m, path.c_str()));
     },
     "[hello] "},
    {"handles_write_seek_read_and_cut", -1, false,
     [](Log& log) {
         machine::Machine& m = log.m;
         int h = int(log(machine::dos_create(m, "C:\\NEW.BIN", 0)));
         log(machine::dos_write(m, h, "0123456789", 10));
         log(machine::dos_seek(m, h, 3, machine::k_seek_set));
         // Four zero bytes for a read of three, so the "345" read from position 3 is still a
         // terminated string when it is noted.
         char b[4] = {};
         log(machine::dos_read(m, h, b, 3));
         log.note(b);
         // Two back from the end of ten bytes is position 8. Writing zero bytes there cuts the
         // file at that point, which leaves the "01234567" expected below.
         log(machine::dos_seek(m, h, -2, machine::k_seek_end));
         log(machine::dos_write(m, h, "", 0));
         log(machine::dos_seek(m, h, -1, machine::k_seek_set));
         log(machine::dos_close(m, h));
         // Closes the same handle again, when it is no longer open.
         log(machine::dos_close(m, h));
         log.note(read_all(m, "C:\\NEW.BIN"));
         int r = machine::dos_open(m, "C:\\NEW.BIN", machine::k_open_read);
         // The handle was opened for reading, and the one after it for writing; each is then used
         // the wrong way round.
         log(machine::dos_write(m, r, "x", 1));
         log(machine::dos_close(m, r));
         int w = machine::dos_open(m, "C:\\NEW.BIN", machine::k_open_write);
         log(machine::dos_read(m, w, b, 1));
         log(machine::dos_close(m, w));
         log(machine::dos_create(m, "C:\\SOUNDS", 0));
         log(machine::dos_create(m, "C:\\BAD*.TXT", 0));
         log.note(search(m, "C:\\NEW.BIN", 0));
     },
     "[01234567] "},
    {"rename_delete_and_attributes", -1, false,
     [](Log& log) {
         machine::Machine& m = log.m;
         int a = -1;
         // A rename may move a file to another folder. The next ones try a name already in use, a
         // missing source, and a folder moved into itself.
         log(machine::dos_rename_file(m, "C:\\README.TXT", "C:\\SOUNDS\\READ.ME"));
         log(machine::dos_rename_file(m, "C:\\SOUNDS\\READ.ME", "C:\\SOUNDS\\A.QV1"));
         log(machine::dos_rename_file(m, "C:\\MISSING", "C:\\OTHER"));
         log(machine::dos_rename_file(m, "C:\\SOUNDS", "C:\\SOUNDS\\INNER"));
         log.note(read_all(m, "C:\\SOUNDS\\READ.ME"));
         log.note(read_all(m, "C:\\README.TXT"));
         for (const char* path : {"C:\\SOUNDS", "C:\\.HIDDEN", "C:\\NONE"}) {
             log(machine::dos_get_attributes(m, path, a));
             log.note(std::to_string(a));
         }
         // In DOS the read-only attribute binds later opens, not the handle that created the file,
         // so "abc" is written first and the open and delete are tried afterwards.
         int h = machine::dos_create(m, "C:\\LOCKED.TXT", machine::k_attr_read_only);
         log(machine::dos_write(m, h, "abc", 3));
         log(machine::dos_close(m, h));
         log(machine::dos_get_attributes(m, "C:\\LOCKED.TXT", a));
         log.note(std::to_string(a));
         log(machine::dos_open(m, "C:\\LOCKED.TXT", machine::k_open_write));
         log(machine::dos_delete_file(m, "C:\\LOCKED.TXT"));
         log(machine::dos_delete_file(m, "C:\\SOUNDS\\A.QV1"));
         // The file went with the call before, so this one looks for a name that is gone; the next
         // tries to delete a folder as if it were a file.
         log(machine::dos_delete_file(m, "C:\\SOUNDS\\A.QV1"));
         log(machine::dos_delete_file(m, "C:\\SOUNDS"));
         log.note(search(m, "C:\\SOUNDS\\*.*", 0));
     },
     "READ.ME:32:5 "},
    {"folders_and_the_current_directory", -1, false,
     [](Log& log) {
         machine::Machine& m = log.m;
         char cwd[64];
         char full[128] = {};
         log(machine::dos_make_directory(m, "C:\\SOUNDS\\NEWDIR"));
         log(machine::dos_make_directory(m, "C:\\SOUNDS\\NEWDIR"));
         log(machine::dos_make_directory(m, "C:\\X\\Y"));
         log(machine::dos_change_directory(m, "C:\\SOUNDS\\NEWDIR"));
         log(machine::dos_current_directory(m, 3, cwd));
         log.note(cwd);
         // A bare name goes into the current directory, \SOUNDS\NEWDIR, and the search at the end
         // looks for it there. The new handle is closed at once, so none stays open.
         log(machine::dos_close(m, int(machine::dos_create(m, "F.TXT", 0))));
         // From \SOUNDS\NEWDIR, ".." leads to \SOUNDS, so the full name is C:\SOUNDS\A.QV1.
         log(machine::dos_true_name(m, "..\\A.QV1", full, sizeof full));
         log.note(full);
         // Three steps up from two levels deep: the extra one must stop at the root.
         log(machine::dos_change_directory(m, "..\\..\\.."));
         log(machine::dos_current_directory(m, 3, cwd));
         log.note(cwd);
         log(machine::dos_change_directory(m, "C:\\README.TXT"));
         log.note(search(m, "C:\\SOUNDS\\NEWDIR\\*.*", machine::k_attr_directory));
     },
     "C:\\SOUNDS\\A.QV1 "},
    {"a_free_space_limit_fills_the_disk", 12, false,
     [](Log& log) {
         machine::Machine& m = log.m;
         int h = machine::dos_create(m, "C:\\FULL.BIN", 0);
         log(machine::dos_write(m, h, "0123456789", 10));
         // With a limit of 12 bytes the first write leaves 2, so just 2 of these 6 fit. A short
         // write has a positive result, for which answer() adds no error, so error 39, disk full,
         // is noted by hand. Deleting the file gives all 12 bytes back.
         log(machine::dos_write(m, h, "abcdef", 6));
         log.note("e" + std::to_string(machine::dos_last_error(m)));
         log(machine::dos_close(m, h));
         log(shown_free(m));
         log(machine::dos_delete_file(m, "C:\\FULL.BIN"));
         log(shown_free(m));
     },
     "10 2 e39 1 0/e39 1 12 "},
    {"a_read_only_drive_refuses_every_write", -1, true,
     [](Log& log) {
         machine::Machine& m = log.m;
         // Each refused write raises a critical error, which run_on answers with "fail", so the
         // call returns with error 19. Reading the file at the end must still work.
         log(machine::dos_create(m, "C:\\NEW.TXT", 0));
         log(machine::dos_open(m, "C:\\README.TXT", machine::k_open_write));
         log(machine::dos_delete_file(m, "C:\\README.TXT"));
         log(machine::dos_make_directory(m, "C:\\D"));
         log.note(read_all(m, "C:\\README.TXT"));
     },
     "-1/e19 "},
};

class DriveKinds : public ::testing::TestWithParam<Case> {};

// A drive of one kind with the same files, and the calls' answers on it.
std::string run_on(bool in_memory, const Case& c) {
    // Each run has a machine of its own, so no file, handle or last error from one drive kind can
    // reach the other.
    TestMachine t;
    pc::DriveConfig config;
    config.free_bytes = c.free_bytes;
    config.read_only = c.read_only;  // the files are laid out from the host side
    const std::pair<const char*, const char*> files[] = {
        {"README.TXT", "hello"}, {"a long name.txt", "long"}, {".hidden", "h"}, {"SOUNDS/A.QV1", "abc"}};
    if (in_memory) {
        auto drive = t.mount_memory(2, config);
        for (const auto& [path, bytes] : files) drive->put_file(path, bytes);
    } else {
        support::TempFolder& folder = t.mount_temp(2, config);
        for (const auto& [path, bytes] : files) folder.write_file(path, bytes);
    }
    // Every critical error is answered "fail", so the call gives its error.
    t.machine.interrupts().set_vector(0x24, t.machine.interrupts().add_handler([](machine::Regs& r) { r.set_al(3); }));
    machine::dos_select_drive(t.machine, 2);
    Log log{t.machine, {}};
    c.calls(log);
    return log.text;
}

TEST_P(DriveKinds, SameCallsSameAnswers) {
    const Case& c = GetParam();
    std::string on_host = run_on(false, c);
    std::string in_memory = run_on(true, c);
    // Two drives that fail in the same way would be equal as well, so the next check also looks
    // for a piece of text that is known to be right.
    EXPECT_EQ(in_memory, on_host);
    EXPECT_NE(on_host.find(c.must_contain), std::string::npos) << on_host;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DriveKinds, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
