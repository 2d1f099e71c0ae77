#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using support::TempFolder;
using support::TestMachine;

class Streams : public ::testing::Test {
protected:
    void SetUp() override { t.machine.dos.select_drive(0); }
    std::string read_all(pc::Stream* s) {
        std::string out;
        for (int c; (c = io.fgetc(s)) != pc::k_eof;) out += char(c);
        return out;
    }
    TestMachine t;
    pc::Stdio& io = t.machine.stdio;
    TempFolder& a_ = t.mount_temp(0);
};

struct TextRead {
    const char* name;
    std::string bytes;
    std::string text;  // what text mode gives
};

TEST_F(Streams, TextModeReading) {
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
        pc::Stream* s = io.fopen("T.TXT", "r");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(read_all(s), c.text) << c.name;
        EXPECT_TRUE(io.feof(s)) << c.name;
        EXPECT_EQ(io.fgetc(s), pc::k_eof) << c.name;
        io.fclose(s);
        pc::Stream* b = io.fopen("T.TXT", "rb");
        EXPECT_EQ(read_all(b), c.bytes) << c.name;
        io.fclose(b);
    }
}

TEST_F(Streams, CrLfSplitAcrossTheReadBufferIsStillOneLineEnd) {
    std::string bytes(4095, 'x');
    bytes += "\r\nend";
    a_.write_file("BIG.TXT", bytes);
    pc::Stream* s = io.fopen("BIG.TXT", "rt");
    std::string text = read_all(s);
    EXPECT_EQ(text, std::string(4095, 'x') + "\nend");
    io.fclose(s);
}

TEST_F(Streams, TextModeWritingPutsCrLf) {
    pc::Stream* s = io.fopen("OUT.TXT", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(io.fputs("DEVICE=QUAVOX.SYS\n", s), 0);
    EXPECT_EQ(io.fprintf(s, "%s=%d\n", "A", 5), 4);
    EXPECT_EQ(io.fputc('\n', s), '\n');
    EXPECT_EQ(io.fwrite("x\ny", 1, 3, s), 3u);
    EXPECT_EQ(io.fputs("\r\n", s), 0);  // a CR of the program's own stays before the CR LF
    EXPECT_EQ(io.fclose(s), 0);
    EXPECT_EQ(a_.read_file("OUT.TXT"), "DEVICE=QUAVOX.SYS\r\nA=5\r\n\r\nx\r\ny\r\r\n");

    s = io.fopen("OUT.BIN", "wb");
    io.fputs("a\nb", s);
    io.fclose(s);
    EXPECT_EQ(a_.read_file("OUT.BIN"), "a\nb");
}

TEST_F(Streams, FgetsKeepsTheLineEndAndStopsAtTheBufferSize) {
    a_.write_file("L.TXT", "first\r\nsecond line\r\nlast");
    pc::Stream* s = io.fopen("L.TXT", "r");
    char buf[8];
    ASSERT_NE(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "first\n");
    ASSERT_NE(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "second ");
    ASSERT_NE(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "line\n");
    ASSERT_NE(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_TRUE(io.feof(s));
}

TEST_F(Streams, BinaryReadSeekTellAndLength) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) bytes += char(i * 7);
    a_.write_file("S.QV1", bytes);
    pc::Stream* s = io.fopen("S.QV1", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(io.filelength(s), 10000);
    char head[20];
    EXPECT_EQ(io.fread(head, 1, 20, s), 20u);
    EXPECT_EQ(io.ftell(s), 20);
    EXPECT_EQ(std::string(head, 20), bytes.substr(0, 20));
    std::string rest(9980, 0);
    EXPECT_EQ(io.fread(rest.data(), 1, 10000, s), 9980u);
    EXPECT_EQ(rest, bytes.substr(20));
    EXPECT_TRUE(io.feof(s));
    EXPECT_EQ(io.fseek(s, -10, pc::k_seek_end), 0);
    EXPECT_FALSE(io.feof(s));
    EXPECT_EQ(io.fgetc(s), static_cast<unsigned char>(bytes[9990]));
    EXPECT_EQ(io.fseek(s, 5, pc::k_seek_set), 0);
    EXPECT_EQ(io.fseek(s, 3, pc::k_seek_cur), 0);
    EXPECT_EQ(io.ftell(s), 8);
    EXPECT_EQ(io.fgetc(s), static_cast<unsigned char>(bytes[8]));
    EXPECT_EQ(io.fread(head, 4, 3, s), 3u);  // whole items
    EXPECT_EQ(io.ftell(s), 21);
    EXPECT_EQ(io.filelength(s), 10000);
    EXPECT_EQ(io.ftell(s), 21);
    EXPECT_EQ(io.fclose(s), 0);
}

TEST_F(Streams, AppendAndUpdateModes) {
    a_.write_file("A.TXT", "one\r\n");
    pc::Stream* s = io.fopen("A.TXT", "a");
    ASSERT_NE(s, nullptr);
    io.fputs("two\n", s);
    io.fclose(s);
    EXPECT_EQ(a_.read_file("A.TXT"), "one\r\ntwo\r\n");
    s = io.fopen("NEW.TXT", "at");  // append makes a missing file
    ASSERT_NE(s, nullptr);
    io.fclose(s);
    EXPECT_TRUE(a_.exists("NEW.TXT"));

    s = io.fopen("A.TXT", "r+b");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(io.fgetc(s), 'o');
    io.fseek(s, 0, pc::k_seek_cur);
    io.fputc('N', s);  // writes where reading stood, not where the buffer ran to
    io.fclose(s);
    EXPECT_EQ(a_.read_file("A.TXT"), "oNe\r\ntwo\r\n");

    s = io.fopen("W.TXT", "w+");
    io.fputs("xy\n", s);
    io.fseek(s, 0, pc::k_seek_set);
    char buf[8];
    ASSERT_NE(io.fgets(buf, sizeof buf, s), nullptr);
    EXPECT_STREQ(buf, "xy\n");
    io.fclose(s);
}

TEST_F(Streams, BadModesAndMissingFiles) {
    EXPECT_EQ(io.fopen("NONE.TXT", "r"), nullptr);
    EXPECT_EQ(io.fopen("A.TXT", "x"), nullptr);
    EXPECT_EQ(io.fopen("A.TXT", "rq"), nullptr);
    a_.write_file("R.TXT", "r");
    pc::Stream* s = io.fopen("R.TXT", "r");
    EXPECT_EQ(io.fputc('x', s), pc::k_eof);
    EXPECT_TRUE(io.ferror(s));
    s = io.fopen("W.TXT", "w");
    EXPECT_EQ(io.fgetc(s), pc::k_eof);
    EXPECT_TRUE(io.ferror(s));
}

TEST_F(Streams, ProgramEndClosesStreams) {
    static pc::Stream* left_open;
    auto program = [](pc::Machine& m, int, char**) {
        left_open = m.stdio.fopen("KEEP.TXT", "w");
        m.stdio.fputs("kept\n", left_open);
        return 0;
    };
    pc::run_program(t.machine, program, {});
    EXPECT_EQ(a_.read_file("KEEP.TXT"), "kept\r\n");
    EXPECT_EQ(io.fclose(left_open), pc::k_eof);  // no longer a stream
}

}  // namespace
