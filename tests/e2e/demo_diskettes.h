#pragma once
// The demo distribution as the installer meets it: drive A: is a link to the
// first diskette's folder, so that a diskette is changed by pointing it at
// another, and C: is an empty hard disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "acceptance_support.h"
#include "harness.h"
#include "support/temp_folder.h"

namespace demo {

inline const std::filesystem::path k_distribution = std::filesystem::path(QUAVOX_SAMPLES_DIR) / "distribution";

// Waits for the n-th appearance of a prompt in what was printed, then answers.
inline bool answer(harness::Program& p, std::string_view prompt, std::string_view reply, int nth = 1) {
    if (!p.wait_until([&] { return acceptance::count_of(p.output(), prompt) >= nth; }, 20)) return false;
    p.send(reply);
    return true;
}

// The installer's questions up to the one about the entire system, answered
// as a user who takes the default destination and the recommended options:
// the load method ('1' CONFIG.SYS, '2' AUTOEXEC.BAT), then CREATE ('y' or
// 'n') for that start-up file, which C: does not have. ENTER is the key as
// the program reads it ("\r" from a terminal, "\n" from a pipe). "" when
// every question came, else the first that did not.
inline std::string answer_up_to_the_full_system(harness::Program& p, char method, char create,
                                                std::string_view enter) {
    const std::string key(enter);
    const std::string start_up_file = method == '1' ? "CONFIG.SYS" : "AUTOEXEC.BAT";
    const std::pair<std::string, std::string> questions[] = {
        {"Destination path [ C:\\QUAVOX ]: ", key},
        {". . . press any key to continue", "x"},
        {"Please enter number [1,2,3]: ", method + key},
        {"Please enter number [1,2]: ", "1" + key},
        {" File C:\\" + start_up_file + " does not exist, create one? [y/n]: ", std::string(1, create)},
    };
    for (const auto& [question, reply] : questions)
        if (!answer(p, question, reply)) return question;
    return "";
}

class DemoDiskettes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(k_distribution / "DISK2"))
            << "the build lays out " << k_distribution;
        work.make_folder("C");
        std::filesystem::create_directory_symlink(k_distribution / "DISK1", work.at("A"));
    }
    void insert_diskette(const char* label) {
        std::filesystem::remove(work.at("A"));
        std::filesystem::create_directory_symlink(k_distribution / label, work.at("A"));
    }
    // Both diskettes in turn at the installer's prompts for them, through a
    // pipe: "" when both prompts came, else the one that did not.
    std::string insert_both_diskettes(harness::Program& p) {
        const std::string first = "diskette with label DISK1 \n . . . press <ENTER> when ready";
        const std::string second = "diskette with label DISK2 \n . . . press <ENTER> when ready";
        if (!answer(p, first, "\n")) return first;
        if (!p.wait_for_text(second)) return second;
        insert_diskette("DISK2");
        p.send("\n");
        return "";
    }
    support::TempFolder work;
};

}  // namespace demo
