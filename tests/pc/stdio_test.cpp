/*
 * Checks the C-style streams of the machine against real files in a temporary folder mounted as a
 * drive. Files are written or read directly through the folder object, so each test can compare
 * what the program sees in text mode, with line feeds only, to the bytes stored, with CR LF. Other
 * tests cover item counts, open modes and the closing of streams when a program ends.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

class Streams : public ::testing::Test {
protected:
    // The temporary folder is mounted as drive 0, so selecting that drive lets the tests open
    // files by bare names.
    void SetUp() override { machine::dos_select_drive(t.machine, 0); }
    std::string read_all(machine::Stream* s) {
        std::string out;
        char buf[7];  // small, so that reads end inside the stream's own buffer too
        // With items of one byte the result is a byte count, and 0, at the end of the text or on
        // failure, ends the loop.
        for (size_t n; (n = machine::fread(m_, buf, 1, sizeof buf, s)) > 0;) out.append(buf, n);
        return out;
    }
    // Declared before m_ and a_, which are initialised from it.
    TestMachine t;
    machine::Machine& m_ = t.machine;
    TempFolder& a_ = t.mount_temp(0);
};

struct TextRead {
    const char* name;
    std::string bytes;
    std::string text;  // what text mode gives
};

TEST_F(Streams, TextModeReading) {
    // The strings with Ctrl-Z give their length, and one literal is split after \x1A because the
    // hex escape would otherwise take in the letters "cd".
    const TextRead cases[] = {
        {"CR LF is one line feed", "a\r\nb\r\n", "a\nb\n"},
        {"a lone CR stays", "a\rb", "a\rb"},
        {"a lone LF stays", "a\nb", "a\nb"},
        {"Ctrl-Z ends the file", std::string("ab\x1A" "cd", 5), "ab"},
        {"CR at the very end", "ab\r", "ab\r"},
        {"CR before Ctrl-Z", std::string("ab\r\x1A\n", 5), "ab\r"},
    };
    for (const auto& c : cases) {
        a_.write_file("T.TXT", c.bytes);
        machine::Stream* s = machine::fopen(m_, "T.TXT", "r");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(read_all(s), c.text) << c.name;
        // The end must hold on a further read, even where bytes remain in the file after Ctrl-Z.
        char more;
        EXPECT_EQ(machine::fread(m_, &more, 1, 1, s), 0u) << c.name;
        machine::fclose(m_, s);
        // Binary mode gives each byte as stored, including Ctrl-Z and whatever follows it.
        machine::Stream* b = machine::fopen(m_, "T.TXT", "rb");
        EXPECT_EQ(read_all(b), c.bytes) << c.name;
        machine::fclose(m_, b);
    }
}

TEST_F(Streams, CrLfSplitAcrossTheReadBufferIsStillOneLineEnd) {
    // The CR is byte 4096 and the LF the one after, so a buffer of 4096 bytes ends between them.
    // The pair must still be recognised when its second half arrives with the next load.
    std::string bytes(4095, 'x');
    bytes += "\r\nend";
    a_.write_file("BIG.TXT", bytes);
    machine::Stream* s = machine::fopen(m_, "BIG.TXT", "rt");
    std::string text = read_all(s);
    EXPECT_EQ(text, std::string(4095, 'x') + "\nend");
    machine::fclose(m_, s);
}

TEST_F(Streams, TextModeWritingPutsCrLf) {
    machine::Stream* s = machine::fopen(m_, "OUT.TXT", "w");
    ASSERT_NE(s, nullptr);
    // The result counts the program's 18 bytes, although the added CR makes 19 in the file.
    EXPECT_EQ(machine::fwrite(m_, "DEVICE=QUAVOX.SYS\n", 1, 18, s), 18u);
    EXPECT_EQ(machine::fwrite(m_, "A=5\n", 4, 1, s), 1u);  // whole items
    EXPECT_EQ(machine::fwrite(m_, "\n", 1, 1, s), 1u);
    EXPECT_EQ(machine::fwrite(m_, "x\ny", 1, 3, s), 3u);
    EXPECT_EQ(machine::fwrite(m_, "\r\n", 1, 2, s), 2u);  // a CR of the program's own stays before the CR LF
    EXPECT_EQ(machine::fclose(m_, s), 0);
    EXPECT_EQ(a_.read_file("OUT.TXT"), "DEVICE=QUAVOX.SYS\r\nA=5\r\n\r\nx\r\ny\r\r\n");

    s = machine::fopen(m_, "OUT.BIN", "wb");
    machine::fwrite(m_, "a\nb", 1, 3, s);
    machine::fclose(m_, s);
    EXPECT_EQ(a_.read_file("OUT.BIN"), "a\nb");
}

TEST_F(Streams, FgetsKeepsTheLineEndAndStopsAtTheBufferSize) {
    a_.write_file("L.TXT", "first\r\nsecond line\r\nlast");
    machine::Stream* s = machine::fopen(m_, "L.TXT", "r");
    // Room for seven characters and the ending zero, so "second line" comes in two parts, and only
    // the second part has the line feed.
    char buf[8];
    ASSERT_NE(machine::fgets(m_, buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "first\n");
    ASSERT_NE(machine::fgets(m_, buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "second ");
    ASSERT_NE(machine::fgets(m_, buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "line\n");
    ASSERT_NE(machine::fgets(m_, buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(machine::fgets(m_, buf, sizeof buf, s), nullptr);
}

TEST_F(Streams, BinaryReadAndLength) {
    std::string bytes;
    // Multiplying by 7 runs through all 256 byte values, so CR, LF and Ctrl-Z occur and must pass
    // unchanged.
    for (int i = 0; i < 10000; ++i) bytes += char(i * 7);
    a_.write_file("S.QV1", bytes);
    machine::Stream* s = machine::fopen(m_, "S.QV1", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(machine::filelength(m_, s), 10000);
    char head[20];
    EXPECT_EQ(machine::fread(m_, head, 1, 20, s), 20u);
    EXPECT_EQ(std::string(head, 20), bytes.substr(0, 20));
    EXPECT_EQ(machine::filelength(m_, s), 10000);  // and reading goes on where it stood
    EXPECT_EQ(machine::fread(m_, head, 4, 3, s), 3u);  // whole items
    EXPECT_EQ(std::string(head, 12), bytes.substr(20, 12));
    // 20 and then 3 * 4 = 12 bytes have been read, so 10000 - 32 = 9968 remain.
    std::string rest(9968, 0);
    EXPECT_EQ(machine::fread(m_, rest.data(), 1, 10000, s), 9968u);
    EXPECT_EQ(rest, bytes.substr(32));
    EXPECT_EQ(machine::fclose(m_, s), 0);
}

TEST_F(Streams, AppendAndUpdateModes) {
    a_.write_file("A.TXT", "one\r\n");
    machine::Stream* s = machine::fopen(m_, "A.TXT", "a");
    ASSERT_NE(s, nullptr);
    machine::fwrite(m_, "two\n", 1, 4, s);
    machine::fclose(m_, s);
    EXPECT_EQ(a_.read_file("A.TXT"), "one\r\ntwo\r\n");
    s = machine::fopen(m_, "NEW.TXT", "at");  // append makes a missing file
    ASSERT_NE(s, nullptr);
    machine::fclose(m_, s);
    EXPECT_TRUE(a_.exists("NEW.TXT"));

    s = machine::fopen(m_, "A.TXT", "r+b");  // update: written from the start, the rest kept
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(machine::fwrite(m_, "ONE", 1, 3, s), 3u);
    machine::fclose(m_, s);
    EXPECT_EQ(a_.read_file("A.TXT"), "ONE\r\ntwo\r\n");
}

TEST_F(Streams, BadModesAndMissingFiles) {
    EXPECT_EQ(machine::fopen(m_, "NONE.TXT", "r"), nullptr);
    EXPECT_EQ(machine::fopen(m_, "A.TXT", "x"), nullptr);
    EXPECT_EQ(machine::fopen(m_, "A.TXT", "rq"), nullptr);
    a_.write_file("R.TXT", "r");
    machine::Stream* s = machine::fopen(m_, "R.TXT", "r");
    // The refusal shows as a count of 0 items, and the file keeps its content.
    EXPECT_EQ(machine::fwrite(m_, "x", 1, 1, s), 0u);  // not open for writing
    machine::fclose(m_, s);
    EXPECT_EQ(a_.read_file("R.TXT"), "r");
    s = machine::fopen(m_, "W.TXT", "w");
    char c;
    EXPECT_EQ(machine::fread(m_, &c, 1, 1, s), 0u);  // nor this one for reading
    machine::fclose(m_, s);
}

TEST_F(Streams, ProgramEndClosesStreams) {
    // Static, so that the lambda needs no capture and the pointer can still be used once the
    // program is over.
    static machine::Stream* left_open;
    auto program = [](machine::Machine& m, int, char**) {
        left_open = machine::fopen(m, "KEEP.TXT", "w");
        machine::fwrite(m, "kept\n", 1, 5, left_open);
        return 0;
    };
    // The program never closes its stream, so ending it must also write out the text, with its
    // line feed as CR LF.
    pc::run_program(t.machine, program, {});
    EXPECT_EQ(a_.read_file("KEEP.TXT"), "kept\r\n");
    EXPECT_EQ(machine::fclose(m_, left_open), EOF);  // no longer a stream
}

}  // namespace
