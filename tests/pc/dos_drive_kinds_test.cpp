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
std::string answer(pc::Dos& dos, long result) {
    std::string text = std::to_string(result);
    if (result <= 0) text += "/e" + std::to_string(dos.last_error());
    return text + " ";
}

std::string search(pc::Dos& dos, const char* pattern, int attrib) {
    machine::FindData dta;
    std::string out;
    for (int ok = dos.find_first(pattern, attrib, dta); ok; ok = dos.find_next(dta))
        out += std::string(reinterpret_cast<const char*>(dta.name)) + ":" + std::to_string(dta.attrib) + ":" +
               std::to_string(dta.size) + " ";
    return out + "end/e" + std::to_string(dos.last_error()) + " ";
}

std::string read_all(pc::Dos& dos, const char* path) {
    int h = dos.open(path, machine::k_open_read);
    if (h < 0) return answer(dos, h);
    char buffer[256];
    long n = dos.read(h, buffer, sizeof buffer);
    dos.close(h);
    return n < 0 ? answer(dos, n) : "[" + std::string(buffer, size_t(n)) + "] ";
}

// The answers of calls made one after another, in order.
struct Log {
    pc::Dos& dos;
    std::string text;
    long operator()(long result) {
        text += answer(dos, result);
        return result;
    }
    void note(const std::string& more) { text += more + " "; }
};

struct Case {
    const char* name;
    int64_t free_bytes;  // the drive's free-space limit; negative: none
    bool read_only;
    std::function<void(Log&)> calls;
    const char* must_contain;  // a part of the answers known to be right
};

long shown_free(pc::Dos& dos) {
    machine::DiskFree f;
    if (!dos.free_space(3, f)) return -1;
    return long(f.avail_clusters) * f.sectors_per_cluster * f.bytes_per_sector;
}

const Case k_cases[] = {
    {"search_shows_aliases_hidden_files_and_folders", -1, false,
     [](Log& log) {
         log.note(search(log.dos, "C:\\*.*", machine::k_attr_directory | machine::k_attr_hidden));
         log.note(search(log.dos, "C:\\*.*", 0));
         log.note(search(log.dos, "C:\\SOUNDS\\*.QV?", machine::k_attr_directory));
         log.note(search(log.dos, "C:\\SOUNDS\\*.*", machine::k_attr_directory));
         log.note(search(log.dos, "C:\\NONE\\*.*", 0));
     },
     "README.TXT:32:5 "},
    {"names_open_by_alias_any_case_and_cut_to_8_3", -1, false,
     [](Log& log) {
         machine::FindData dta;
         std::string alias = log.dos.find_first("C:\\A*.TXT", 0, dta) ? reinterpret_cast<const char*>(dta.name) : "";
         log.note(alias);
         for (std::string path : {"C:\\" + alias, std::string("c:\\sounds\\a.qv1"), std::string("C:\\README.TXTX"),
                                  std::string("C:\\SOUNDS\\..\\..\\README.TXT"), std::string("C:\\MISSING.TXT"),
                                  std::string("C:\\NOPE\\A.QV1"), std::string("C:\\SOUNDS")})
             log.note(read_all(log.dos, path.c_str()));
     },
     "[hello] "},
    {"handles_write_seek_read_and_cut", -1, false,
     [](Log& log) {
         pc::Dos& dos = log.dos;
         int h = int(log(dos.create("C:\\NEW.BIN")));
         log(dos.write(h, "0123456789", 10));
         log(dos.seek(h, 3, machine::k_seek_set));
         char b[4] = {};
         log(dos.read(h, b, 3));
         log.note(b);
         log(dos.seek(h, -2, machine::k_seek_end));
         log(dos.write(h, "", 0));
         log(dos.seek(h, -1, machine::k_seek_set));
         log(dos.close(h));
         log(dos.close(h));
         log.note(read_all(dos, "C:\\NEW.BIN"));
         int r = dos.open("C:\\NEW.BIN", machine::k_open_read);
         log(dos.write(r, "x", 1));
         log(dos.close(r));
         int w = dos.open("C:\\NEW.BIN", machine::k_open_write);
         log(dos.read(w, b, 1));
         log(dos.close(w));
         log(dos.create("C:\\SOUNDS"));
         log(dos.create("C:\\BAD*.TXT"));
         log.note(search(dos, "C:\\NEW.BIN", 0));
     },
     "[01234567] "},
    {"rename_delete_and_attributes", -1, false,
     [](Log& log) {
         pc::Dos& dos = log.dos;
         int a = -1;
         log(dos.rename_file("C:\\README.TXT", "C:\\SOUNDS\\READ.ME"));
         log(dos.rename_file("C:\\SOUNDS\\READ.ME", "C:\\SOUNDS\\A.QV1"));
         log(dos.rename_file("C:\\MISSING", "C:\\OTHER"));
         log(dos.rename_file("C:\\SOUNDS", "C:\\SOUNDS\\INNER"));
         log.note(read_all(dos, "C:\\SOUNDS\\READ.ME"));
         log.note(read_all(dos, "C:\\README.TXT"));
         for (const char* path : {"C:\\SOUNDS", "C:\\.HIDDEN", "C:\\NONE"}) {
             log(dos.get_attributes(path, a));
             log.note(std::to_string(a));
         }
         int h = dos.create("C:\\LOCKED.TXT", machine::k_attr_read_only);
         log(dos.write(h, "abc", 3));
         log(dos.close(h));
         log(dos.get_attributes("C:\\LOCKED.TXT", a));
         log.note(std::to_string(a));
         log(dos.open("C:\\LOCKED.TXT", machine::k_open_write));
         log(dos.delete_file("C:\\LOCKED.TXT"));
         log(dos.delete_file("C:\\SOUNDS\\A.QV1"));
         log(dos.delete_file("C:\\SOUNDS\\A.QV1"));
         log(dos.delete_file("C:\\SOUNDS"));
         log.note(search(dos, "C:\\SOUNDS\\*.*", 0));
     },
     "READ.ME:32:5 "},
    {"folders_and_the_current_directory", -1, false,
     [](Log& log) {
         pc::Dos& dos = log.dos;
         char cwd[64];
         char full[128] = {};
         log(dos.make_directory("C:\\SOUNDS\\NEWDIR"));
         log(dos.make_directory("C:\\SOUNDS\\NEWDIR"));
         log(dos.make_directory("C:\\X\\Y"));
         log(dos.change_directory("C:\\SOUNDS\\NEWDIR"));
         log(dos.current_directory(3, cwd));
         log.note(cwd);
         log(dos.close(int(dos.create("F.TXT"))));
         log(dos.true_name("..\\A.QV1", full, sizeof full));
         log.note(full);
         log(dos.change_directory("..\\..\\.."));
         log(dos.current_directory(3, cwd));
         log.note(cwd);
         log(dos.change_directory("C:\\README.TXT"));
         log.note(search(dos, "C:\\SOUNDS\\NEWDIR\\*.*", machine::k_attr_directory));
     },
     "C:\\SOUNDS\\A.QV1 "},
    {"a_free_space_limit_fills_the_disk", 12, false,
     [](Log& log) {
         pc::Dos& dos = log.dos;
         int h = dos.create("C:\\FULL.BIN");
         log(dos.write(h, "0123456789", 10));
         log(dos.write(h, "abcdef", 6));
         log.note("e" + std::to_string(dos.last_error()));
         log(dos.close(h));
         log(shown_free(dos));
         log(dos.delete_file("C:\\FULL.BIN"));
         log(shown_free(dos));
     },
     "10 2 e39 1 0/e39 1 12 "},
    {"a_read_only_drive_refuses_every_write", -1, true,
     [](Log& log) {
         pc::Dos& dos = log.dos;
         log(dos.create("C:\\NEW.TXT"));
         log(dos.open("C:\\README.TXT", machine::k_open_write));
         log(dos.delete_file("C:\\README.TXT"));
         log(dos.make_directory("C:\\D"));
         log.note(read_all(dos, "C:\\README.TXT"));
     },
     "-1/e19 "},
};

class DriveKinds : public ::testing::TestWithParam<Case> {};

// A drive of one kind with the same files, and the calls' answers on it.
std::string run_on(bool in_memory, const Case& c) {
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
    t.machine.dos().select_drive(2);
    Log log{t.machine.dos(), {}};
    c.calls(log);
    return log.text;
}

TEST_P(DriveKinds, SameCallsSameAnswers) {
    const Case& c = GetParam();
    std::string on_host = run_on(false, c);
    std::string in_memory = run_on(true, c);
    EXPECT_EQ(in_memory, on_host);
    EXPECT_NE(on_host.find(c.must_contain), std::string::npos) << on_host;
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveKinds, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
