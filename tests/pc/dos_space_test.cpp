/*
 * Checks how much free space a DOS drive reports and what happens when it runs out. A drive is
 * mounted with a byte limit, or with none to follow the host disk, and the reported clusters,
 * sectors and bytes are multiplied out as a DOS program would do it. The full-disk tests then
 * write through handles and streams until the limit cuts a write short, and check that deleting or
 * replacing a file gives its space back.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <cstdio>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

// As the installer multiplies it out: 16 x 16 bits to 32, then by the sector size.
uint32_t free_bytes(const machine::DiskFree& f) {
    return uint32_t(f.avail_clusters) * f.sectors_per_cluster * f.bytes_per_sector;
}

pc::DriveConfig limited(int64_t bytes) {
    pc::DriveConfig c;
    c.free_bytes = bytes;
    return c;
}

TEST(FreeSpace, ALimitIsReportedToTheByteWhereTheFieldsCanSayIt) {
    // The three fields must multiply to exactly n, so the sector size cannot be fixed: 1 and 511
    // are no multiples of 512. 1000001 can be said as 9901 x 101. The last value, 65535 x 32768,
    // is the most that can be reported.
    const int64_t exact[] = {0, 1, 511, 512, 65535, 65536, 729999, 730000, 1000001, 123456789, 2147450880};
    for (int64_t n : exact) {
        TestMachine t;
        t.mount_temp(2, limited(n));
        machine::DiskFree f;
        // Drive numbers here start at 1 for A, while mounting counts from 0, so the drive mounted
        // as 2 is asked for as 3.
        ASSERT_TRUE(machine::dos_free_space(t.machine, 3, f)) << n;
        EXPECT_EQ(free_bytes(f), uint64_t(n)) << n;
        EXPECT_GE(f.total_clusters, f.avail_clusters) << n;
    }
}

TEST(FreeSpace, WhatTheFieldsCannotSayIsRoundedDown) {
    struct Case {
        int64_t limit;
        uint32_t at_least, at_most;
    };
    // Equal bounds demand the ceiling itself. The low 32 bits of 2 to the power 40 are all zero,
    // so a limit cut to 32 bits would show up as an empty drive.
    const Case cases[] = {
        {4294967295ll, 2147450880u, 2147450880u},  // DOS's 2 GB ceiling
        {int64_t(1) << 40, 2147450880u, 2147450880u},
        {2147450881ll, 2147450880u, 2147450880u},
    };
    for (const auto& c : cases) {
        TestMachine t;
        t.mount_temp(0, limited(c.limit));
        machine::DiskFree f;
        ASSERT_TRUE(machine::dos_free_space(t.machine, 1, f));
        EXPECT_GE(free_bytes(f), c.at_least) << c.limit;
        EXPECT_LE(free_bytes(f), c.at_most) << c.limit;
    }
}

TEST(FreeSpace, DriveNumbersAndInvalidDrives) {
    TestMachine t;
    t.mount_temp(0, limited(1000));
    t.mount_temp(2, limited(2000));
    machine::dos_select_drive(t.machine, 2);
    machine::DiskFree f;
    // Number 0 means the current drive, which is C with 2000 bytes. Drive 2 is B, which is not
    // mounted, and 27 lies past Z.
    ASSERT_TRUE(machine::dos_free_space(t.machine, 0, f));
    EXPECT_EQ(free_bytes(f), 2000u);
    ASSERT_TRUE(machine::dos_free_space(t.machine, 1, f));
    EXPECT_EQ(free_bytes(f), 1000u);
    EXPECT_FALSE(machine::dos_free_space(t.machine, 2, f));
    EXPECT_EQ(machine::dos_last_error(t.machine), machine::k_err_invalid_drive);
    EXPECT_FALSE(machine::dos_free_space(t.machine, 27, f));
}

TEST(FreeSpace, WithoutALimitTheHostDiskIsReported) {
    TestMachine t;
    TempFolder& a = t.mount_temp(0);
    struct statvfs vfs;
    ASSERT_EQ(statvfs(a.str().c_str(), &vfs), 0);
    // A host disk with more room than the fields can say is reported at the ceiling, so the
    // expected value gets the same cap.
    uint64_t host = std::min<uint64_t>(uint64_t(vfs.f_bavail) * vfs.f_frsize, 2147450880u);
    machine::DiskFree f;
    ASSERT_TRUE(machine::dos_free_space(t.machine, 1, f));
    // Other programs may write meanwhile; the figure must still be the host's.
    EXPECT_NEAR(double(free_bytes(f)), double(host), double(host) / 100 + 65536);
}

TEST(FullDisk, WritesFallShortWhenTheSpaceRunsOut) {
    TestMachine t;
    TempFolder& a = t.mount_temp(0, limited(1000));
    machine::Machine& m = t.machine;
    machine::dos_select_drive(m, 0);
    int h = machine::dos_create(m, "A:BIG.DAT", 0);
    std::string chunk(600, 'x');
    EXPECT_EQ(machine::dos_write(m, h, chunk.data(), 600), 600);
    // Of the 1000 bytes 400 are left, so the write stores that part, returns its length and sets
    // the disk-full error.
    EXPECT_EQ(machine::dos_write(m, h, chunk.data(), 600), 400);
    EXPECT_EQ(machine::dos_last_error(m), machine::k_err_disk_full);
    EXPECT_EQ(machine::dos_write(m, h, chunk.data(), 1), 0);
    machine::DiskFree f;
    machine::dos_free_space(m, 1, f);
    EXPECT_EQ(free_bytes(f), 0u);
    machine::dos_seek(m, h, 0, machine::k_seek_set);
    EXPECT_EQ(machine::dos_write(m, h, chunk.data(), 600), 600);  // overwriting needs no new space
    machine::dos_close(m, h);
    EXPECT_EQ(a.read_file("BIG.DAT").size(), 1000u);

    ASSERT_TRUE(machine::dos_delete_file(m, "BIG.DAT"));
    machine::dos_free_space(m, 1, f);
    EXPECT_EQ(free_bytes(f), 1000u);  // deleting gives the space back
    h = machine::dos_create(m, "A:A.DAT", 0);
    machine::dos_write(m, h, chunk.data(), 300);
    machine::dos_close(m, h);
    // Creating the file again empties it, so its 300 bytes are free once more and the full 1000
    // are reported below.
    h = machine::dos_create(m, "A:A.DAT", 0);  // so does replacing
    machine::dos_close(m, h);
    machine::dos_free_space(m, 1, f);
    EXPECT_EQ(free_bytes(f), 1000u);
}

TEST(FullDisk, StreamsReportTheShortWrite) {
    TestMachine t;
    t.mount_temp(0, limited(10));
    machine::dos_select_drive(t.machine, 0);
    machine::Machine& m = t.machine;
    machine::Stream* s = machine::fopen(m, "OUT.TXT", "w");
    // Text mode writes the newline as two bytes, but the count returned is in the caller's
    // characters: 7 accepted, 8 stored.
    EXPECT_EQ(machine::fwrite(m, "123456\n", 1, 7, s), 7u);  // 8 bytes on the disk
    // Two bytes are left, enough for "ab". Closing then reports failure as well, so a program that
    // checks only the close still learns of the loss.
    EXPECT_EQ(machine::fwrite(m, "abc\n", 1, 4, s), 2u);
    EXPECT_EQ(machine::fclose(m, s), EOF);

    s = machine::fopen(m, "OUT2.TXT", "wb");
    EXPECT_EQ(machine::fwrite(m, "more", 1, 4, s), 0u);  // the disk is already full
    EXPECT_EQ(machine::fclose(m, s), EOF);
}

}  // namespace
