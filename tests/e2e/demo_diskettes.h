#pragma once
// The demo distribution as the installer meets it: drive A: is a link to the
// first diskette's folder, so that a diskette is changed by pointing it at
// another, and C: is an empty hard disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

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
    support::TempFolder work;
};

}  // namespace demo
