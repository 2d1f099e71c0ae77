#include <gtest/gtest.h>

#include "driver/driver.h"
#include "tools_test_support.h"

namespace {

using namespace tools_test;

class Qvconvert : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        write_wav(path("in.wav"), 22050, 2, SF_FORMAT_PCM_16, test_samples(2000, 16));
    }
};

TEST_F(Qvconvert, ConvertsBothWaysAndReportsWhatItWrote) {
    RunResult to_qv = run_qvconvert(dir_, {"--rate", "11025", "--bits", "8", "--mono", "in.wav", "SONG.QV1"});
    ASSERT_EQ(to_qv.exit_code, 0) << to_qv.err;
    EXPECT_NE(to_qv.out.find("SONG.QV1: 11025 Hz, mono, 8-bit, 500 frames"), std::string::npos) << to_qv.out;
    SoundHeader h = sound_header_from_bytes(read_bytes(path("SONG.QV1")).data());
    EXPECT_EQ(h.rate, 11025);
    EXPECT_EQ(h.flags, 0);
    EXPECT_EQ(h.frames, 500);

    RunResult to_wav = run_qvconvert(dir_, {"--stereo", "SONG.QV1", "back.wav"});
    ASSERT_EQ(to_wav.exit_code, 0) << to_wav.err;
    WavContents w = read_wav(path("back.wav"));
    EXPECT_EQ(w.info.channels, 2);
    EXPECT_EQ(w.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
    EXPECT_EQ(w.info.frames, 500);
    EXPECT_EQ(names(), (std::vector<std::string>{"SONG.QV1", "back.wav", "in.wav"}));
    // Written through a private temporary file, yet readable as any new file is.
    auto perms = fs::status(path("SONG.QV1")).permissions();
    EXPECT_NE(perms & fs::perms::others_read, fs::perms::none);
}

// Every failure: its own exit code, a message that names the trouble, and
// nothing left behind, neither the output nor a temporary file.
TEST_F(Qvconvert, FailuresLeaveNoOutput) {
    write_bytes(path("text.wav"), std::vector<uint8_t>(300, 'x'));
    write_bytes(path("ODD.QV1"), std::vector<uint8_t>{2, 0, 0x40, 0x1F, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                                      1, 2, 3, 4});
    write_bytes(path("SHORT.QV1"), std::vector<uint8_t>(7, 1));
    fs::create_directory(path("TAKEN.QV1"));
    const std::vector<uint8_t> kept = {1, 2, 3};
    write_bytes(path("KEEP.QV1"), kept);
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    } cases[] = {
        {{"text.wav", "OUT.QV1"}, 1, "not an audio file"},
        {{"missing.wav", "OUT.QV1"}, 1, "No such file"},
        {{"ODD.QV1", "out.wav"}, 1, "kind is 2"},
        {{"SHORT.QV1", "out.wav"}, 1, "shorter than the 20-byte header"},
        {{"in.wav", "no-such-folder/OUT.QV1"}, 3, "cannot write"},
        {{"in.wav", "text.wav/OUT.QV1"}, 3, "cannot write"},
        {{"in.wav", "TAKEN.QV1"}, 3, "cannot write"},
        {{"text.wav", "KEEP.QV1"}, 1, "not an audio file"},
        {{"--rate", "0", "in.wav", "KEEP.QV1"}, 2, "--rate"},
        {{"--bits", "12", "in.wav", "OUT.QV1"}, 2, "--bits"},
        {{"--rate", "999", "in.wav", "OUT.QV1"}, 2, "--rate"},
        {{"--rate", "44101", "in.wav", "OUT.QV1"}, 2, "--rate"},
        {{"--mono", "--stereo", "in.wav", "OUT.QV1"}, 2, "excludes"},
        {{"--loud", "in.wav", "OUT.QV1"}, 2, "--loud"},
        {{"in.wav", "OUT.mp3"}, 2, "OUTPUT must end in .wav or in .qv"},
        {{"in.wav"}, 2, "INPUT and OUTPUT"},
        {{"--info", "in.wav", "--mono"}, 2, "--info takes one FILE"},
        {{"--info", "SHORT.QV1"}, 1, "shorter than the 20-byte header"},
    };
    std::vector<std::string> before = names();
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        RunResult r = run_qvconvert(dir_, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(fs::is_empty(path("TAKEN.QV1")));
        EXPECT_EQ(read_bytes(path("KEEP.QV1")), kept) << "an existing OUTPUT must survive a failure";
    }
}

TEST_F(Qvconvert, InfoPrintsTheHeaderFields) {
    ASSERT_EQ(run_qvconvert(dir_, {"in.wav", "S.QV1"}).exit_code, 0);
    RunResult r = run_qvconvert(dir_, {"--info", "S.QV1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* line : {"kind:    1 (sound)", "flags:   0x0A (stereo, 16-bit)", "rate:    22050 Hz",
                             "length:  4000 bytes", "data:    0000:0000", "aux:     0x00000000", "frames:  1000"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;

    RunResult wav = run_qvconvert(dir_, {"--info", "in.wav"});
    ASSERT_EQ(wav.exit_code, 0) << wav.err;
    EXPECT_NE(wav.out.find("rate:     22050 Hz"), std::string::npos) << wav.out;
    EXPECT_NE(wav.out.find("channels: 2"), std::string::npos) << wav.out;
}

TEST_F(Qvconvert, WarnsWhenASoundFileIsMalformedButPlayable) {
    // A header that claims 1000 bytes over 4 bytes of data: listen plays the
    // four, and so the WAV holds them.
    write_bytes(path("CUT.QV1"), std::vector<uint8_t>{1, 0, 0x40, 0x1F, 0xE8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 3,
                                                      0, 0, 10, 20, 30, 40});
    RunResult r = run_qvconvert(dir_, {"CUT.QV1", "cut.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: length 1000 runs past the 4 bytes of data"), std::string::npos) << r.err;
    EXPECT_EQ(read_wav(path("cut.wav")).samples, (std::vector<short>{(10 - 128) * 256, (20 - 128) * 256,
                                                                     (30 - 128) * 256, (40 - 128) * 256}));
}

TEST_F(Qvconvert, HelpAndVersion) {
    RunResult help = run_qvconvert(dir_, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* text : {"INPUT", "OUTPUT", "--rate", "--bits", "--mono", "--stereo", "--info", "Exit codes"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    RunResult version = run_qvconvert(dir_, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out.rfind("qvconvert ", 0), 0u) << version.out;
}

}  // namespace
