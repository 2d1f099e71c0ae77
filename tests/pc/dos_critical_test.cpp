/*
 * Tests what happens when a DOS call meets a disk it can't use: the machine runs the handler on
 * interrupt vector 0x24, and the answer left in AL decides how the call goes on. Answers 0 and 3
 * make it fail with an error, 1 makes it look at the disk again, and 2 ends the running program.
 * The fixtures put drive A: in the wanted state, a missing host folder or a read-only mount, and
 * count handler runs and keep the registers in shared members. Other tests leave the default
 * handler in place and check the prompt it writes and the scripted keys it reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/manual_time.h"
#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

// Drive A: whose host folder is missing until a test makes it: no disk in it.
class NoDisk : public ::testing::Test {
protected:
    // floppy_ is just a path here and its folder is not made, which is what leaves A: mounted but
    // empty. Drive 2 gets a real folder and becomes the default, so a test touches the empty drive
    // only by naming A:.
    void SetUp() override {
        floppy_ = base_.at("floppy");
        pc::DriveConfig config;
        config.host_folder = floppy_.string();
        machine_.dos().mount(0, config);
        base_.make_folder("hard");
        config.host_folder = base_.at("hard").string();
        machine_.dos().mount(2, config);
        machine::dos_select_drive(machine_, 2);
    }
    // A program's own handler that answers as told and notes what DOS handed it.
    void install_handler(int answer, std::function<void()> before_answer = {}) {
        // The lambda holds its own copies of answer and before_answer, because it runs long after
        // this method has returned. before_answer runs before AL is set, so whatever it changes on
        // the host is in place when DOS acts on the answer.
        machine::FarPtr h = t.machine.interrupts().add_handler([this, answer, before_answer](machine::Regs& r) {
            ++calls;
            // Copied before AL is overwritten, so seen.al() is the drive number DOS passed in and
            // not the answer.
            seen = r;
            if (before_answer) before_answer();
            r.set_al(uint8_t(answer));
        });
        t.machine.interrupts().set_vector(0x24, h);
    }
    // Creating the folder is enough to put a disk in: the drive was mounted on this path and needs
    // no new mount.
    void insert_disk() { std::filesystem::create_directory(floppy_); }

    // Must stay above machine_, which is bound to a member of it; members are initialised in the
    // order they are declared.
    TestMachine t;
    machine::Machine& machine_ = t.machine;
    TempFolder base_;
    std::filesystem::path floppy_;
    int calls = 0;
    machine::Regs seen;
};

struct Service {
    const char* name;
    // Compared with bit 0 of AH, which tells the handler whether the failed access was a write.
    bool write;
    // Brings two result styles together: some calls return 1 on success, while open and create
    // return a handle, where 0 or more is success.
    std::function<bool(machine::Machine&)> call;  // true on success
};

const Service k_services[] = {
    {"change directory", false, [](machine::Machine& m) { return machine::dos_change_directory(m, "A:\\") == 1; }},
    {"make directory", true, [](machine::Machine& m) { return machine::dos_make_directory(m, "A:\\NEW") == 1; }},
    {"open", false, [](machine::Machine& m) { return machine::dos_open(m, "A:FILE.TXT", machine::k_open_read) >= 0; }},
    {"create", true, [](machine::Machine& m) { return machine::dos_create(m, "A:FILE.TXT", 0) >= 0; }},
    {"find first", false, [](machine::Machine& m) {
         machine::FindData dta;
         return machine::dos_find_first(m, "A:*.*", 0, dta) == 1;
     }},
    {"free space", false, [](machine::Machine& m) {
         // The drive number counts from 1 here, so 1 is A:, while mount and dos_select_drive use 0
         // for the same drive.
         machine::DiskFree f;
         return machine::dos_free_space(m, 1, f) == 1;
     }},
    {"delete", true, [](machine::Machine& m) { return machine::dos_delete_file(m, "A:FILE.TXT") == 1; }},
    {"attributes", false, [](machine::Machine& m) {
         int a;
         return machine::dos_get_attributes(m, "A:FILE.TXT", a) == 1;
     }},
};

TEST_F(NoDisk, EveryServiceThatTouchesTheDiskAsksTheHandler) {
    for (int answer : {0, 3}) {  // ignore and fail both make the call fail
        install_handler(answer);
        for (const auto& s : k_services) {
            // The counter is shared by all rounds, so it starts again for each service; otherwise
            // the check for exactly one run would hold just once.
            calls = 0;
            EXPECT_FALSE(s.call(machine_)) << s.name;
            EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_not_ready) << s.name;
            EXPECT_EQ(calls, 1) << s.name;
            // Bit 7 of AH is clear for a disk error, and AL then holds the drive, 0 for A:. DI
            // holds the error code, 2 for a drive that is not ready.
            EXPECT_EQ(seen.ah() & 0x80, 0) << s.name;
            EXPECT_EQ(seen.ah() & 0x01, s.write ? 1 : 0) << s.name;
            EXPECT_EQ(seen.al(), 0) << s.name;
            EXPECT_EQ(seen.di, 2) << s.name;
        }
    }
}

// Neither call has to look at the disk: the empty string is the root, where a drive without a disk
// stands, and the handler must not run.
TEST_F(NoDisk, SelectingTheDriveAndReadingItsDirectoryNeedNoDisk) {
    install_handler(3);
    machine::dos_select_drive(machine_, 0);
    EXPECT_EQ(machine::dos_default_drive(machine_), 0);
    char buf[64];
    EXPECT_EQ(machine::dos_current_directory(machine_, 1, buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(calls, 0);
}

TEST_F(NoDisk, RetryLooksAgainSoInsertingTheDiskLetsTheCallGoOn) {
    int answers = 0;
    install_handler(1, [&] {
        // At the first answer the folder is still missing, so the retry fails and the handler runs
        // again. The second answer creates it first, and the next retry succeeds: two runs in all.
        // The later create finds the disk there and adds none.
        if (++answers == 2) insert_disk();  // the user takes a moment
    });
    EXPECT_TRUE(machine::dos_change_directory(machine_, "A:\\"));
    EXPECT_EQ(calls, 2);
    int h = machine::dos_create(machine_, "A:\\NEW.TXT", 0);
    EXPECT_GE(h, 0);
    EXPECT_EQ(calls, 2);
}

int program_touching_a(machine::Machine& m, int, char**) {
    machine::dos_change_directory(m, "A:\\");
    return 0;  // not reached after an abort
}

TEST_F(NoDisk, AbortEndsTheProgram) {
    auto program = [](machine::Machine& m, int, char**) {
        machine::FarPtr h = m.interrupts().add_handler([](machine::Regs& r) { r.set_al(2); });
        m.interrupts().set_vector(0x24, h);
        // If the call came back, the program would return 0 + 5 = 5. The expected exit code 1
        // therefore shows that the abort left both functions without running their returns.
        return program_touching_a(m, 0, nullptr) + 5;
    };
    EXPECT_EQ(pc::run_program(t.machine, program, {}), 1);
}

TEST_F(NoDisk, AnUnmountedLetterIsAnInvalidDriveWithoutCriticalError) {
    install_handler(3);
    EXPECT_FALSE(machine::dos_change_directory(machine_, "Q:\\"));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_invalid_drive);
    machine::DiskFree f;
    // Q is the 17th letter, so 17 is the same unmounted drive as in the path above. A letter with
    // no drive behind it is refused before a disk is looked for, hence no handler run.
    EXPECT_FALSE(machine::dos_free_space(machine_, 17, f));
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_invalid_drive);
    EXPECT_EQ(calls, 0);
}

TEST_F(NoDisk, DefaultHandlerAsksOnTheConsole) {
    struct Case {
        const char* keys;
        int exit_code;
        const char* output_end;
    };
    // Keys work in either case and are echoed as typed. An unknown key, the x in "xF", is not
    // echoed and brings back just the question, while a retry that fails prints the whole message
    // again. Exit code 9 means the call failed and 1 means the program was aborted.
    const Case cases[] = {
        {"f", 9, "Abort, Retry, Fail?f\r\n"},
        {"xF", 9, "Abort, Retry, Fail?\r\nAbort, Retry, Fail?F\r\n"},
        {"a", 1, "Abort, Retry, Fail?a\r\n"},
        {"rf", 9, "Abort, Retry, Fail?r\r\n\r\nNot ready reading drive A\r\nAbort, Retry, Fail?f\r\n"},
    };
    for (const auto& c : cases) {
        t.frontend.output.clear();
        t.frontend.type_on_wait(c.keys);
        auto program = [](machine::Machine& m, int, char**) {
            return machine::dos_change_directory(m, "A:\\") ? 0 : 9;
        };
        EXPECT_EQ(pc::run_program(t.machine, program, {}), c.exit_code) << c.keys;
        std::string out = t.frontend.output;
        // rfind with position 0 can match only at the start, so this tests that the output begins
        // with the message.
        EXPECT_EQ(out.rfind("\r\nNot ready reading drive A\r\nAbort, Retry, Fail?", 0), 0u) << out;
        // Stops the test when the output is too short, since the unsigned subtraction below would
        // wrap around.
        ASSERT_GE(out.size(), std::string(c.output_end).size());
        EXPECT_EQ(out.substr(out.size() - std::string(c.output_end).size()), c.output_end) << c.keys;
    }
    t.frontend.output.clear();
    t.frontend.type_on_wait("f");
    // Creating a file is a write, which changes "reading" to "writing" in the message. The program
    // returns 0 when the create fails, as it should here.
    auto writer = [](machine::Machine& m, int, char**) { return machine::dos_create(m, "A:X", 0) < 0 ? 0 : 1; };
    EXPECT_EQ(pc::run_program(t.machine, writer, {}), 0);
    EXPECT_EQ(t.frontend.output.rfind("\r\nNot ready writing drive A\r\n", 0), 0u);
}

// A front end with which the user puts the diskette in before answering.
class InsertingFrontend : public support::ScriptedFrontend {
public:
    std::function<void()> before_key;
    // The hook runs before the key is handed over, so the folder exists by the time the handler
    // returns "retry".
    int wait_key() override {
        if (before_key) before_key();
        return ScriptedFrontend::wait_key();
    }
};

TEST(DefaultCriticalHandler, RetryAfterTheDiskIsInsertedGoesOn) {
    TempFolder base;
    InsertingFrontend frontend;
    support::ManualTime time;
    // The machine is given the front end and the clock, which are declared first so that they
    // outlive it.
    machine::Machine machine_(frontend, time);
    pc::DriveConfig config;
    config.host_folder = base.at("floppy").string();
    machine_.dos().mount(0, config);
    frontend.before_key = [&] { std::filesystem::create_directory(base.at("floppy")); };
    frontend.type_on_wait("R");
    EXPECT_TRUE(machine::dos_change_directory(machine_, "A:\\"));
    // The whole output is compared: one prompt and no second message, because the first retry
    // already finds the disk.
    EXPECT_EQ(frontend.output, "\r\nNot ready reading drive A\r\nAbort, Retry, Fail?R\r\n");
}

TEST_F(NoDisk, WhenNoKeyWillEverComeTheDefaultHandlerFails) {
    auto program = [](machine::Machine& m, int, char**) {
        // With an empty handler here Ctrl-C can't end the program, so exit code 9 has to come from
        // the failed call. No keys are scripted, and the wait must still come to an end.
        m.interrupts().set_vector(0x23, m.interrupts().add_handler([](machine::Regs&) {}));  // Ctrl-C ignored
        return machine::dos_change_directory(m, "A:\\") ? 0 : 9;
    };
    EXPECT_EQ(pc::run_program(t.machine, program, {}), 9);
    EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_not_ready);
}

class ReadOnly : public ::testing::Test {
protected:
    void SetUp() override {
        a_.write_file("FILE.TXT", "keep");
        machine::FarPtr h = t.machine.interrupts().add_handler([this](machine::Regs& r) {
            ++calls;
            seen = r;
            r.set_al(3);
        });
        t.machine.interrupts().set_vector(0x24, h);
    }
    TestMachine t;
    machine::Machine& machine_ = t.machine;
    // The true flag makes the drive read-only for DOS calls alone; the host side can still write,
    // which is how SetUp puts FILE.TXT there.
    TempFolder& a_ = t.mount_temp(0, pc::DriveConfig{"", true, -1, ""});
    int calls = 0;
    machine::Regs seen;
};

TEST_F(ReadOnly, WritesMeetAWriteProtectedDisk) {
    // Covers new and existing files, folders, renaming and the C-style fopen in append mode. Each
    // must be refused when it is called, before it changes anything on the disk.
    const std::function<bool()> writes[] = {
        [&] { return machine::dos_create(machine_, "A:NEW.TXT", 0) >= 0; },
        [&] { return machine::dos_create(machine_, "A:FILE.TXT", 0) >= 0; },
        [&] { return machine::dos_open(machine_, "A:FILE.TXT", machine::k_open_write) >= 0; },
        [&] { return machine::dos_make_directory(machine_, "A:\\DIR") == 1; },
        [&] { return machine::dos_delete_file(machine_, "A:FILE.TXT") == 1; },
        [&] { return machine::dos_rename_file(machine_, "A:FILE.TXT", "A:OTHER.TXT") == 1; },
        [&] { return machine::fopen(t.machine, "A:FILE.TXT", "a") != nullptr; },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        calls = 0;
        EXPECT_FALSE(writes[i]()) << i;
        EXPECT_EQ(machine::dos_last_error(machine_), machine::k_err_write_protect) << i;
        EXPECT_EQ(calls, 1) << i;
        EXPECT_EQ(seen.di, 0) << i;
        // One mask checks two bits: bit 7 clear for a disk error and bit 0 set for a write.
        EXPECT_EQ(seen.ah() & 0x81, 0x01) << i;
    }
    // The folder still holds one file with its old text, so the refused create did not empty it
    // and the rename and delete did not touch it.
    EXPECT_EQ(a_.names(), std::vector<std::string>{"FILE.TXT"});
    EXPECT_EQ(a_.read_file("FILE.TXT"), "keep");
    calls = 0;
    int h = machine::dos_open(machine_, "A:FILE.TXT", machine::k_open_read);
    EXPECT_GE(h, 0);
    machine::FindData dta;
    EXPECT_TRUE(machine::dos_find_first(machine_, "A:*.*", 0, dta));
    EXPECT_EQ(calls, 0);
}

TEST(DefaultCriticalHandler, NamesAWriteProtectError) {
    TestMachine t;
    t.mount_temp(1, pc::DriveConfig{"", true, -1, ""});
    t.frontend.type_on_wait("f");
    // Called outside run_program, so the "f" answer has to come back as a plain -1 from the call
    // itself.
    EXPECT_EQ(machine::dos_create(t.machine, "B:\\NEW.TXT", 0), -1);
    EXPECT_EQ(machine::dos_last_error(t.machine), machine::k_err_write_protect);
    EXPECT_EQ(t.frontend.output, "\r\nWrite protect error writing drive B\r\nAbort, Retry, Fail?f\r\n");
}

}  // namespace
