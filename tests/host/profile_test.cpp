/*
 * Runs host::read_profile on made-up environments and checks what comes out: the fields of the
 * Profile when it returns true, the text of the error when it returns false. Each test fills an
 * Env with variables, passes it through read(), which fixes the working folder, and compares the
 * result, so the real environment of the process plays no part. The tests go from defaults,
 * through accepted values and their limits, to refused values and the wording, length and
 * printable form of the message. Profiles and environments are made afresh for each case, so no
 * case depends on an earlier one.
 */
#include "host/profile.h"
#include "host/terminal/printable.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <string>

namespace {

// Stands in for the process environment. The function from get() holds a pointer to this object
// and hands out pointers into its strings, so the Env must outlive the function and its map must
// not change meanwhile. A variable that is absent gives nullptr, while one set to nothing gives
// "", which lets tests tell the two apart.
struct Env {
    std::map<std::string, std::string> vars;
    host::Environment get() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

// The working folder is the same for all tests, and relative paths in values are expected against
// it: "hd" becomes "/home/me/work/hd".
bool read(const Env& env, host::Profile& p, std::string& error) {
    return host::read_profile(env.get(), "/home/me/work", p, error);
}

TEST(Profile, DefaultsWhenNothingIsSet) {
    // HOME is given because the default state folder is built from it, as the last expectation of
    // this test shows.
    Env env{{{"HOME", "/home/me"}}};
    host::Profile p;
    std::string error;
    ASSERT_TRUE(read(env, p, error)) << error;
    EXPECT_TRUE(p.default_drives);
    // Drives are indexed by letter from A = 0, so 2 is C. The ASSERT stops the test before the
    // lines below dereference a drive that is not there.
    ASSERT_TRUE(p.drives[2]);
    EXPECT_EQ(p.drives[2]->host_folder, "/");
    EXPECT_TRUE(p.drives[2]->read_only);
    for (int d = 0; d < 26; ++d) {
        if (d == 2) continue;
        EXPECT_FALSE(p.drives[size_t(d)]);
    }
    EXPECT_EQ(p.default_drive, 2);
    EXPECT_EQ(p.cpu, pc::CpuClass::i386);
    // With nothing set the list has a single entry, whereas a given QUAVOX_LPT yields three, one
    // for each port number.
    EXPECT_EQ(p.printer_ports, (std::vector<uint16_t>{0x378}));
    EXPECT_EQ(p.driver_mode, host::DriverMode::from_boot_files);
    EXPECT_EQ(p.unit.port, 1);
    EXPECT_EQ(p.unit.irq, 7);
    EXPECT_EQ(p.unit.voices, 4);
    EXPECT_TRUE(p.unit.pitch);
    EXPECT_EQ(p.unit.level, -1);  // as kept from the last run
    EXPECT_EQ(p.audio, host::AudioMode::automatic);
    EXPECT_EQ(p.unit.trace_file, "");
    EXPECT_EQ(p.unit.state_dir, "/home/me/.local/state/quavox");
}

// C is preferred whenever it is mounted, otherwise the lowest letter is taken: D and B together
// give 1, which is B. An explicit QUAVOX_DEFAULT_DRIVE beats both rules, so A and C with "A" give
// 0.
TEST(Profile, WithoutACDriveTheFirstMountedDriveIsCurrent) {
    struct Case {
        std::map<std::string, std::string> vars;
        int default_drive;
    } cases[] = {
        {{{"QUAVOX_DRIVE_A", "/tmp/a"}}, 0},
        {{{"QUAVOX_DRIVE_D", "/tmp/d"}, {"QUAVOX_DRIVE_B", "/tmp/b"}}, 1},
        {{{"QUAVOX_DRIVE_A", "/tmp/a"}, {"QUAVOX_DRIVE_C", "/tmp/c"}}, 2},
        {{{"QUAVOX_DRIVE_A", "/tmp/a"}, {"QUAVOX_DRIVE_C", "/tmp/c"}, {"QUAVOX_DEFAULT_DRIVE", "A"}}, 0},
    };
    for (const Case& c : cases) {
        Env env{c.vars};
        host::Profile p;
        std::string error;
        ASSERT_TRUE(read(env, p, error)) << error;
        // The name printed on failure is the first in the map's sorted order, which is enough to
        // tell the cases apart.
        EXPECT_EQ(p.default_drive, c.default_drive) << c.vars.begin()->first;
    }
}

// Sets everything in one environment, so it also shows that the variables do not disturb each
// other. HOME is left out, and reading must succeed without it.
TEST(Profile, EachVariableIsRead) {
    // Options stand before the colon, separated by commas, and the folder follows it.
    Env env{{{"QUAVOX_DRIVE_A", "ro,free=1440000,delay=150:/media/disk1"},
             {"QUAVOX_DRIVE_C", "hd"},
             {"QUAVOX_DRIVE_D", "/no/such/folder"},
             {"QUAVOX_DEFAULT_DRIVE", "a:"},
             {"QUAVOX_CPU", "8088"},
             {"QUAVOX_LPT", "1,3"},
             {"QUAVOX_DRIVER", "lpt2 IRQ5 VOICES2 NOPITCH LEVEL=30 ENGAGED PLAYING FACTOR=3"},
             {"QUAVOX_AUDIO", "wav:out.wav"},
             {"QUAVOX_TRACE", "/tmp/trace.txt"},
             {"QUAVOX_STATE", "state"},
             {"XDG_STATE_HOME", "/x"}}};
    host::Profile p;
    std::string error;
    ASSERT_TRUE(read(env, p, error)) << error;
    // One drive variable is enough to drop the default drives.
    EXPECT_FALSE(p.default_drives);
    ASSERT_TRUE(p.drives[0]);
    EXPECT_EQ(p.drives[0]->host_folder, "/media/disk1");
    EXPECT_TRUE(p.drives[0]->read_only);
    EXPECT_EQ(p.drives[0]->free_bytes, 1440000);
    EXPECT_EQ(p.drives[0]->delay_ms, 150);
    ASSERT_TRUE(p.drives[2]);
    EXPECT_EQ(p.drives[2]->host_folder, "/home/me/work/hd");
    EXPECT_FALSE(p.drives[2]->read_only);
    // -1 stands for no limit on free space; 0 is a real limit, a full disk.
    EXPECT_EQ(p.drives[2]->free_bytes, -1);
    EXPECT_EQ(p.drives[2]->delay_ms, 0);
    ASSERT_TRUE(p.drives[3]);  // a folder that does not exist: a drive with no disk
    EXPECT_FALSE(p.drives[1]);
    // "a:" is accepted in lower case and with its colon, and wins although C is mounted.
    EXPECT_EQ(p.default_drive, 0);
    EXPECT_EQ(p.cpu, pc::CpuClass::i8088);
    // The place in the list is the port number less one. "1,3" therefore keeps a 0 in the middle
    // for port 2, so that the third port stays third.
    EXPECT_EQ(p.printer_ports, (std::vector<uint16_t>{0x378, 0, 0x3BC}));
    EXPECT_EQ(p.driver_mode, host::DriverMode::options);
    EXPECT_EQ(p.unit.port, 2);
    EXPECT_EQ(p.unit.irq, 5);
    EXPECT_EQ(p.unit.voices, 2);
    EXPECT_FALSE(p.unit.pitch);
    EXPECT_EQ(p.unit.level, 30);
    EXPECT_TRUE(p.unit.engaged);
    EXPECT_TRUE(p.unit.playing);
    EXPECT_EQ(p.unit.rate_factor, 3);
    EXPECT_EQ(p.audio, host::AudioMode::wav);
    EXPECT_EQ(p.wav_path, "/home/me/work/out.wav");
    EXPECT_EQ(p.unit.trace_file, "/tmp/trace.txt");
    // QUAVOX_STATE wins over XDG_STATE_HOME, which is set above to "/x". Its folder is used as it
    // is, with no "quavox" added.
    EXPECT_EQ(p.unit.state_dir, "/home/me/work/state");
}

// Several folders for a drive are its diskettes, the first in it at start;
// the options hold for each.
TEST(Profile, DriveWithDiskettes) {
    // The three paths cover an absolute folder, one below the working folder and one beside it:
    // "../disk3" from /home/me/work comes out as /home/me/disk3, with the dots resolved.
    Env env{{{"QUAVOX_DRIVE_A", "ro:/media/disk1;disk2;../disk3"}, {"QUAVOX_DRIVE_B", "/media/one"}}};
    host::Profile p;
    std::string error;
    ASSERT_TRUE(read(env, p, error)) << error;
    ASSERT_TRUE(p.drives[0]);
    EXPECT_EQ(p.drives[0]->host_folder, "/media/disk1");
    EXPECT_TRUE(p.drives[0]->read_only);
    // The list holds the first folder too, the same one host_folder names.
    EXPECT_EQ(p.diskettes[0], (std::vector<std::string>{"/media/disk1", "/home/me/work/disk2", "/home/me/disk3"}));
    EXPECT_TRUE(p.diskettes[1].empty());  // one folder: nothing to change
}

// Each case sets one variable beside HOME=/h and checks just the fields it bears on. A relative
// XDG_RUNTIME_DIR is ignored, leaving lock_dir empty, and is not taken against the working folder.
TEST(Profile, SmallerChoices) {
    struct Case {
        const char* name;
        const char* value;
        std::function<void(const host::Profile&)> check;
    } cases[] = {
        {"QUAVOX_CPU", "286", [](const host::Profile& p) { EXPECT_EQ(p.cpu, pc::CpuClass::i286); }},
        {"QUAVOX_LPT", "none", [](const host::Profile& p) { EXPECT_EQ(p.printer_ports, (std::vector<uint16_t>{0, 0, 0})); }},
        {"QUAVOX_LPT", "1,2,3",
         [](const host::Profile& p) { EXPECT_EQ(p.printer_ports, (std::vector<uint16_t>{0x378, 0x278, 0x3BC})); }},
        {"QUAVOX_DRIVER", "off", [](const host::Profile& p) { EXPECT_EQ(p.driver_mode, host::DriverMode::off); }},
        {"QUAVOX_DRIVER", "LPT1 IRQ7 VOICES4   PITCH\r\n",
         [](const host::Profile& p) {
             // Runs of spaces and a trailing "\r\n" only separate words, so a line copied from a
             // DOS text file still reads.
             EXPECT_EQ(p.driver_mode, host::DriverMode::options);
             EXPECT_TRUE(p.unit.pitch);
         }},
        {"QUAVOX_AUDIO", "none", [](const host::Profile& p) { EXPECT_EQ(p.audio, host::AudioMode::none); }},
        {"XDG_STATE_HOME", "/xdg", [](const host::Profile& p) { EXPECT_EQ(p.unit.state_dir, "/xdg/quavox"); }},
        {"XDG_RUNTIME_DIR", "/run/user/1000",
         [](const host::Profile& p) {
             // The runtime folder decides the lock folder alone; the state folder still comes from
             // HOME.
             EXPECT_EQ(p.unit.lock_dir, "/run/user/1000/quavox");
             EXPECT_EQ(p.unit.state_dir, "/h/.local/state/quavox");
         }},
        {"XDG_RUNTIME_DIR", "run/relative", [](const host::Profile& p) { EXPECT_EQ(p.unit.lock_dir, ""); }},
        {"QUAVOX_DRIVE_E", "./a:b", [](const host::Profile& p) {
             // A failed ASSERT leaves only this lambda, which is enough to guard the dereference
             // below. In "./a:b" the colon belongs to the folder name and does not end a list of
             // options, unlike in "rw:/tmp", which is refused.
             ASSERT_TRUE(p.drives[4]);
             EXPECT_EQ(p.drives[4]->host_folder, "/home/me/work/a:b");
         }},
        {"QUAVOX_CPU", "", [](const host::Profile& p) { EXPECT_EQ(p.cpu, pc::CpuClass::i386); }},  // empty: not set
        // The longest delay, right at the limit that 10001 passes.
        {"QUAVOX_DRIVE_E", "delay=10000:/tmp", [](const host::Profile& p) {
             ASSERT_TRUE(p.drives[4]);
             EXPECT_EQ(p.drives[4]->delay_ms, 10000);
         }},
    };
    for (const Case& c : cases) {
        Env env{{{c.name, c.value}, {"HOME", "/h"}}};
        host::Profile p;
        std::string error;
        ASSERT_TRUE(read(env, p, error)) << c.name << "=" << c.value << ": " << error;
        c.check(p);
    }
}

// A drive's counts are taken up to the largest each holds, however they are
// written; one past it is refused with a line that says what the largest is.
TEST(Profile, DriveCountsUpToTheLargestTheyHold) {
    // This is 4611686018427387903. Adding one for the refused case still fits in 64 bits, so the
    // test's own sum cannot overflow.
    const std::string largest = std::to_string(INT64_MAX / 2);
    struct Case {
        std::string option;
        int64_t free_bytes;  // -1: no limit set
        int delay_ms;
        // Empty for a value that is accepted; the loop tells the two kinds of case apart by the
        // first character.
        const char* says;  // when refused
    } cases[] = {
        {"free=0", 0, 0, ""},
        {"free=1000000000000000000", 1000000000000000000, 0, ""},  // 19 digits
        {"free=" + largest, INT64_MAX / 2, 0, ""},
        {"free=000000000000000000000000042", 42, 0, ""},
        {"free=" + std::to_string(INT64_MAX / 2 + 1), -1, 0, "free= wants a number of bytes, at most 4611686018427387903"},
        {"free=99999999999999999999999", -1, 0, "at most 4611686018427387903"},
        {"delay=10000", -1, 10000, ""},
        {"delay=0010000", -1, 10000, ""},
        {"delay=10001", -1, 0, "delay= wants milliseconds, at most 10000"},
        {"delay=99999999999999999999", -1, 0, "at most 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Env env{{{"QUAVOX_DRIVE_A", c.option + ":/tmp"}}};
        host::Profile p;
        std::string error;
        bool read_it = read(env, p, error);
        // Only the message is checked for a refused value, as a part of the error, because the
        // variable and its value come before it. Numbers too long for 64 bits must get the same
        // answer as one past the limit, not wrap round to something small.
        if (*c.says) {
            EXPECT_FALSE(read_it);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(read_it) << error;
        ASSERT_TRUE(p.drives[0]);
        // Leading zeros do not count towards the size: 29 digits ending in 42 give 42, and
        // "0010000" is a delay of 10000.
        EXPECT_EQ(p.drives[0]->free_bytes, c.free_bytes);
        EXPECT_EQ(p.drives[0]->delay_ms, c.delay_ms);
    }
}

TEST(Profile, BadValuesNameTheVariable) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"QUAVOX_CPU", "486"},
        {"QUAVOX_LPT", "4"},
        {"QUAVOX_LPT", "1,,2"},
        {"QUAVOX_DRIVER", "LPT4"},
        {"QUAVOX_DRIVER", "IRQ6"},
        {"QUAVOX_DRIVER", "VOICES5"},
        {"QUAVOX_DRIVER", "LEVEL=128"},
        {"QUAVOX_DRIVER", "FACTOR=x"},
        {"QUAVOX_DRIVER", "LOUD"},
        {"QUAVOX_AUDIO", "speaker"},
        {"QUAVOX_AUDIO", "wav:"},
        {"QUAVOX_DRIVE_A", "rw:/tmp"},
        {"QUAVOX_DRIVE_A", "free=lots:/tmp"},
        {"QUAVOX_DRIVE_A", "ro:"},
        {"QUAVOX_DRIVE_A", "delay=fast:/tmp"},
        {"QUAVOX_DRIVE_A", "delay=-5:/tmp"},
        {"QUAVOX_DRIVE_A", "delay=10001:/tmp"},
        {"QUAVOX_DRIVE_A", "/d/one;;/d/two"},
        {"QUAVOX_DRIVE_A", "/d/one;"},
        {"QUAVOX_DRIVE_A", ";/d/one"},
        {"QUAVOX_DEFAULT_DRIVE", "CD"},
        {"QUAVOX_DEFAULT_DRIVE", "D"},  // not mounted
        {"QUAVOX_DEFAULT_DRIVE", "1"},
        // Given twice, or two that cannot both hold: which was meant cannot be told.
        {"QUAVOX_LPT", "1,1"},
        {"QUAVOX_LPT", "lpt2,2"},
        {"QUAVOX_DRIVER", "LPT1 LPT2"},
        {"QUAVOX_DRIVER", "PITCH nopitch"},
        {"QUAVOX_DRIVER", "LEVEL=3 VOICES2 LEVEL=3"},
        {"QUAVOX_DRIVER", "ENGAGED ENGAGED"},
        {"QUAVOX_DRIVE_C", "ro,ro:/tmp"},
        {"QUAVOX_DRIVE_C", "free=1,free=2:/tmp"},
    };
    for (const Case& c : cases) {
        Env env{{{c.name, c.value}}};
        host::Profile p;
        std::string error;
        EXPECT_FALSE(read(env, p, error)) << c.name << "=" << c.value;
        // rfind with position 0 matches at the start only, so the message has to begin with the
        // variable's name and "=".
        EXPECT_EQ(error.rfind(std::string(c.name) + "=", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Compares whole messages. The word at fault is quoted as the user wrote it, "lpt2" in lower case,
// although it clashes with "LPT1" regardless of case.
TEST(Profile, RepeatedOptionIsNamed) {
    const char* const cases[][3] = {
        {"QUAVOX_LPT", "1,1", "QUAVOX_LPT=1,1: port 1 given twice"},
        {"QUAVOX_DRIVER", "LPT1 lpt2", "QUAVOX_DRIVER=LPT1 lpt2: 'lpt2' sets the port a second time"},
        {"QUAVOX_DRIVE_C", "ro,ro:/tmp", "QUAVOX_DRIVE_C=ro,ro:/tmp: drive option 'ro' given twice"},
    };
    for (const auto& c : cases) {
        Env env{{{c[0], c[1]}}};
        host::Profile p;
        std::string error;
        EXPECT_FALSE(read(env, p, error));
        EXPECT_EQ(error, c[2]);
    }
}

// Every variable alike: set but empty is the same as not set.
TEST(Profile, EmptyValueCountsAsNotSet) {
    std::vector<std::string> names = {"QUAVOX_DEFAULT_DRIVE", "QUAVOX_CPU",   "QUAVOX_LPT",  "QUAVOX_DRIVER",
                                      "QUAVOX_AUDIO",         "QUAVOX_TRACE", "QUAVOX_STATE"};
    // Adds all 26 drive letters. An empty one must not count as a drive given, which would take
    // away the default drives.
    for (char d = 'A'; d <= 'Z'; ++d) names.push_back(std::string("QUAVOX_DRIVE_") + d);
    // The baseline that each name, set to nothing, is compared with.
    host::Profile unset;
    std::string error;
    ASSERT_TRUE(read(Env{{{"HOME", "/home/me"}}}, unset, error)) << error;
    for (const std::string& name : names) {
        host::Profile p;
        // The temporary Env lives until the end of the full expression, so it is still there while
        // read() uses its strings.
        ASSERT_TRUE(read(Env{{{"HOME", "/home/me"}, {name, ""}}}, p, error)) << name << ": " << error;
        EXPECT_EQ(p.default_drives, unset.default_drives) << name;
        EXPECT_EQ(p.default_drive, unset.default_drive) << name;
        EXPECT_EQ(p.cpu, unset.cpu) << name;
        EXPECT_EQ(p.printer_ports, unset.printer_ports) << name;
        EXPECT_EQ(p.driver_mode, unset.driver_mode) << name;
        EXPECT_EQ(p.audio, unset.audio) << name;
        EXPECT_EQ(p.unit.trace_file, unset.unit.trace_file) << name;
        EXPECT_EQ(p.unit.state_dir, unset.unit.state_dir) << name;
        EXPECT_EQ(p.unit.lock_dir, unset.unit.lock_dir) << name;
        EXPECT_EQ(p.state_dir_given, unset.state_dir_given) << name;
    }
}

// A message quotes no more than the first 60 characters of a value, nor of
// the word in it at fault, and never cuts a character of UTF-8 in two.
TEST(Profile, LongValuesAreQuotedCut) {
    // 200 KiB, far more than a message should ever repeat.
    const std::string word(200 * 1024, 'x');
    struct Case {
        const char* name;
        std::string value;
        std::string begins;
    };
    // The bound counts bytes: with 59 letters before a two-byte character, a cut at 60 would split
    // it, so the quote ends at 59. "8" and 59 of the x's make 60. Where the whole value is the
    // faulty word, it is quoted twice and each quote is cut by itself.
    const Case cases[] = {
        {"QUAVOX_DRIVER", word, "QUAVOX_DRIVER=" + word.substr(0, 60) + "...: '" + word.substr(0, 60) + "...' is not"},
        {"QUAVOX_CPU", "8" + word, "QUAVOX_CPU=8" + word.substr(0, 59) + "...: expected"},
        {"QUAVOX_DRIVE_A", word + ",ro:/tmp", "QUAVOX_DRIVE_A=" + word.substr(0, 60) + "...: unknown drive option '" +
                                                   word.substr(0, 60) + "...'"},
        {"QUAVOX_AUDIO", std::string(59, 'a') + "\xc3\xa9tail", "QUAVOX_AUDIO=" + std::string(59, 'a') + "...: "},
        // Sixty characters are quoted whole.
        {"QUAVOX_CPU", std::string(60, '9'), "QUAVOX_CPU=" + std::string(60, '9') + ": expected"},
        {"QUAVOX_DRIVER", std::string(60, 'y'), "QUAVOX_DRIVER=" + std::string(60, 'y') + ": '" + std::string(60, 'y') + "' is not"},
    };
    for (const Case& c : cases) {
        Env env{{{c.name, c.value}}};
        host::Profile p;
        std::string error;
        EXPECT_FALSE(read(env, p, error));
        // The error is cut for printing too, so that a failure here does not fill the log with the
        // long value.
        EXPECT_EQ(error.rfind(c.begins, 0), 0u) << c.name << ": " << error.substr(0, 300);
        EXPECT_LT(error.size(), 300u) << c.name;
    }
}

TEST(Profile, BadValueWithControlCharactersIsShownOnOneLine) {
    Env env{{{"QUAVOX_DRIVER", "LPT1 \x1b[2J\nBOGUS\t\x7f"}}};
    host::Profile p;
    std::string error;
    ASSERT_FALSE(read(env, p, error));
    // Control characters appear as visible escapes: the escape byte becomes the four characters
    // \x1b, the newline becomes \n.
    EXPECT_EQ(error.rfind("QUAVOX_DRIVER=LPT1 \\x1b[2J\\nBOGUS\\t\\x7f: ", 0), 0u) << error;
    // The cast matters where char is signed, as bytes of UTF-8 would otherwise be negative and
    // fail the comparison.
    for (char c : error) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << error;
    // A backslash already in the text is not doubled, so DOS paths stay readable.
    EXPECT_EQ(host::printable("caf\xc3\xa9 C:\\SOUNDS"), "caf\xc3\xa9 C:\\SOUNDS");  // only controls change
}

}  // namespace
