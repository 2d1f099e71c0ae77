#pragma once
// The demo distribution as the installer meets it: drive A: is a link to the
// first diskette's folder, so that a diskette is changed by pointing it at
// another, and C: is an empty hard disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace demo {

inline const std::filesystem::path k_distribution = std::filesystem::path(QUAVOX_SAMPLES_DIR) / "distribution";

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
