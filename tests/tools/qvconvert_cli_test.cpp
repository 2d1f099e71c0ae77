/*
 * Runs the qvconvert program as a separate process in a scratch folder and checks what its user
 * would see: the exit code, the printed text, the files left behind and, for huge inputs, the peak
 * memory. The fixture puts a small stereo in.wav into the folder before each test; the tests add
 * inputs of their own, call run_qvconvert and look for fixed phrases in its output. Several tests
 * run a table of cases in one folder, so each run must leave it fit for the next. Helpers build
 * sound and WAV headers in memory for inputs with chosen sizes and rates.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "driver/driver.h"
#include "tools/sound_file.h"
#include "tools_test_support.h"

namespace {

using namespace driver;

using namespace tools_test;

// A run of qvconvert and what it must answer.
struct RunCase {
    std::vector<std::string> args;
    // As the tables below use them: 0 for success, 1 for an input that cannot be used, 2 for a bad
    // command line, 3 for an output that cannot be written and 4 for a result that would be too
    // large.
    int exit_code;
    // A part of the expected text, not the whole. The failure table looks for it in the error
    // output alone, the memory table in both outputs.
    const char* says;
};

// Only labels a failing case in the test log. The arguments are not quoted here; run_qvconvert
// does its own quoting for the shell.
std::string command_line(const std::vector<std::string>& args) {
    std::string shown = "qvconvert";
    for (const std::string& a : args) shown += " " + a;
    return shown;
}

class Qvconvert : public ScratchFolder {
protected:
    void SetUp() override {
        // Must come first: it creates dir_, which path() builds on.
        ScratchFolder::SetUp();
        // 2000 samples over two channels make 1000 frames, the count that the expected sizes below
        // rest on.
        write_wav(path("in.wav"), 22050, 2, SF_FORMAT_PCM_16, test_samples(2000, 16));
    }
};

TEST_F(Qvconvert, ConvertsBothWaysAndReportsWhatItWrote) {
    // Changes rate, width and channels in one run. Halving 22050 Hz to 11025 Hz turns the 1000
    // frames into 500.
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
    // The mask drops the container type and leaves the sample format: the WAV stays 8-bit, as
    // SONG.QV1 is.
    EXPECT_EQ(w.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
    EXPECT_EQ(w.info.frames, 500);
    // The full listing also proves that no temporary file is left. names() sorts by byte value, so
    // capitals come before lowercase.
    EXPECT_EQ(names(), (std::vector<std::string>{"SONG.QV1", "back.wav", "in.wav"}));
    // Written through a private temporary file, yet readable as any new file is.
    auto perms = fs::status(path("SONG.QV1")).permissions();
    // run_qvconvert sets umask 022, under which an ordinary new file is readable by others. A
    // temporary file that kept private permissions would fail here.
    EXPECT_NE(perms & fs::perms::others_read, fs::perms::none);
}

// Every failure: its own exit code, a message that names the trouble, and
// nothing left behind, neither the output nor a temporary file.
TEST_F(Qvconvert, FailuresLeaveNoOutput) {
    write_bytes(path("text.wav"), std::vector<uint8_t>(300, 'x'));
    // Sound in all but its kind, 2: the rate bytes 0x40, 0x1F give 8000, and length and frames are
    // both 4, matching the four data bytes. So only the kind can cause the refusal.
    write_bytes(path("ODD.QV1"), std::vector<uint8_t>{2, 0, 0x40, 0x1F, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                                      1, 2, 3, 4});
    write_bytes(path("SHORT.QV1"), std::vector<uint8_t>(7, 1));
    // A folder that already has the output's name, so the output cannot be put in place.
    fs::create_directory(path("TAKEN.QV1"));
    const std::vector<uint8_t> kept = {1, 2, 3};
    write_bytes(path("KEEP.QV1"), kept);
    const RunCase cases[] = {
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
    // Taken once all inputs exist. Each case must leave exactly this listing, so one that left a
    // file behind would fail the later cases too.
    std::vector<std::string> before = names();
    for (const RunCase& c : cases) {
        SCOPED_TRACE(command_line(c.args));
        RunResult r = run_qvconvert(dir_, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // One line, and it says whose it is.
        EXPECT_EQ(r.err.rfind("qvconvert: ", 0), 0u) << r.err;
        // The first newline must be the last character, so there is exactly one line. Empty text
        // would pass this check alone, as both sides become npos, but the prefix check above
        // rejects it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(names(), before);
        // names() lists only the top level, so an output moved into this folder by mistake would
        // otherwise go unnoticed.
        EXPECT_TRUE(fs::is_empty(path("TAKEN.QV1")));
        EXPECT_EQ(read_bytes(path("KEEP.QV1")), kept) << "an existing OUTPUT must survive a failure";
    }
}

TEST_F(Qvconvert, InfoPrintsTheHeaderFields) {
    // Without options the sound keeps its form: 1000 stereo 16-bit frames give the 4000 data bytes
    // expected below, and with the 20-byte header the 4020 that --info foretells for in.wav.
    ASSERT_EQ(run_qvconvert(dir_, {"in.wav", "S.QV1"}).exit_code, 0);
    RunResult r = run_qvconvert(dir_, {"--info", "S.QV1"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* line : {"kind:    1 (sound)", "flags:   0x0A (stereo, 16-bit)", "rate:    22050 Hz",
                             "length:  4000 bytes", "data:    0000:0000", "aux:     0x00000000", "frames:  1000"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;

    // The picture of both channels, and the sound file the WAV makes.
    for (const char* line : {"\nleft:    |", "\nright:   |"}) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;

    RunResult wav = run_qvconvert(dir_, {"--info", "in.wav"});
    ASSERT_EQ(wav.exit_code, 0) << wav.err;
    EXPECT_NE(wav.out.find("rate:     22050 Hz"), std::string::npos) << wav.out;
    EXPECT_NE(wav.out.find("channels: 2"), std::string::npos) << wav.out;
    EXPECT_NE(wav.out.find("as .QV1:  4020 bytes at 22050 Hz, 16-bit stereo\n"), std::string::npos) << wav.out;
    EXPECT_NE(wav.out.find("\nleft:    |"), std::string::npos) << wav.out;
    // Advice on fitting belongs only to a sound that is too large.
    EXPECT_EQ(wav.out.find("fits:"), std::string::npos) << wav.out;
}

// A WAV too long for listen: --info says so and which settings would fit.
TEST_F(Qvconvert, InfoSaysWhatWouldFitASoundTooLongForListen) {
    // 280000 frames of 2 bytes plus the 20-byte header make 560020 bytes, just over the limit of
    // 556992. At 8 bits it is 280020 bytes, which is shown as 273 KB.
    write_wav(path("long.wav"), 16000, 1, SF_FORMAT_PCM_16, test_samples(280000, 16));
    RunResult r = run_qvconvert(dir_, {"--info", "long.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const char* line : {"as .QV1:  560020 bytes at 16000 Hz, 16-bit mono\n",
                             "listen:   cannot load it: 560020 bytes, more than the 556992 bytes",
                             "fits:     at 16000 Hz, 8-bit mono it is 273 KB (qvconvert --rate 16000 --bits 8)\n",
                             "level:   |"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin:\n" << r.out;
    // Follows the advice just printed, to show that those options do produce a file.
    RunResult converted = run_qvconvert(dir_, {"--rate", "16000", "--bits", "8", "long.wav", "LONG.QV1"});
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
}

TEST_F(Qvconvert, WarnsWhenASoundFileIsMalformedButPlayable) {
    // A header that claims 1000 bytes over 4 bytes of data: listen plays the
    // four, and so the WAV holds them.
    write_bytes(path("CUT.QV1"), std::vector<uint8_t>{1, 0, 0x40, 0x1F, 0xE8, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 3,
                                                      0, 0, 10, 20, 30, 40});
    RunResult r = run_qvconvert(dir_, {"CUT.QV1", "cut.wav"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: length 1000 runs past the 4 bytes of data"), std::string::npos) << r.err;
    // 8-bit samples are unsigned with silence at 128, while the WAV is read back as signed 16-bit
    // values: 10 becomes (10 - 128) * 256 = -30208.
    EXPECT_EQ(read_wav(path("cut.wav")).samples, (std::vector<short>{(10 - 128) * 256, (20 - 128) * 256,
                                                                     (30 - 128) * 256, (40 - 128) * 256}));
}

// A header followed by a hole up to `size` bytes: a large file that takes no
// room on the disk.
void write_sparse(const std::string& path, const std::vector<uint8_t>& header, off_t size) {
    // The header has to be written first, since this creates the file that truncate then extends.
    // The added bytes read as zeros.
    write_bytes(path, header);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(::truncate(path.c_str(), size), 0) << std::strerror(errno);
}

// Gives the header alone, so the caller must add the data. Length equals frames, which is right
// for 8-bit mono at one byte a frame.
std::vector<uint8_t> sound_header(uint16_t rate, int32_t frames) {
    SoundHeader h;
    h.kind = k_sound_kind;
    h.rate = rate;
    h.length = frames;
    h.frames = frames;
    std::vector<uint8_t> bytes(k_sound_header_bytes);
    sound_header_to_bytes(h, bytes.data());
    return bytes;
}

// A 16-bit mono WAV header whose data chunk holds `data_bytes`.
std::vector<uint8_t> wav_header(uint32_t rate, uint32_t data_bytes) {
    std::vector<uint8_t> h;
    // Appends the low n bytes of v, lowest first: 8000 is 0x1F40, so with n = 4 it adds 0x40,
    // 0x1F, 0, 0.
    auto word = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) h.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 4 bytes for WAVE, 24 for the fmt chunk
    // and 8 for the data chunk's head make 36, plus the data.
    word(36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    word(16, 4);
    word(1, 2);  // PCM
    word(1, 2);  // mono
    word(rate, 4);
    // Bytes per second, followed by bytes per frame and bits per sample; a 16-bit mono frame takes
    // 2 bytes.
    word(rate * 2, 4);
    word(2, 2);
    word(16, 2);
    tag("data");
    word(data_bytes, 4);
    return h;
}

// Whatever the input, qvconvert holds little of it: a sound file larger than
// any listen can load is refused before it is read, a device is read only
// until that is clear, and of an audio file only what its header says is
// decoded, once the result is known to fit.
TEST_F(Qvconvert, MemoryStaysBoundedWhateverTheInput) {
    // The cast comes before the shift because 3 << 30 does not fit in a 32-bit int.
    const off_t three_gib = off_t(3) << 30;
    // An endless input under two names, since a sound file and an audio file have different limits
    // on what is read from a device.
    fs::create_symlink("/dev/zero", path("ZERO.QV1"));
    fs::create_symlink("/dev/zero", path("zero.wav"));
    write_sparse(path("HUGE.QV1"), sound_header(8000, 1000), three_gib);
    // Its header claims 2000 bytes, which is 1000 frames, and the hole after them must be ignored.
    // long.wav below claims everything after its 44-byte header: 3221225428 bytes, or 1610612714
    // samples.
    write_sparse(path("short.wav"), wav_header(8000, 2000), three_gib);
    write_sparse(path("long.wav"), wav_header(8000, uint32_t(three_gib - 44)), three_gib);
    const RunCase cases[] = {
        {{"--info", "ZERO.QV1"}, 0, "listen:  cannot load it: at least 556993 bytes, more than the 556992 bytes"},
        {{"ZERO.QV1", "out.wav"}, 1, "ZERO.QV1 cannot be a sound file of this system: at least 556993 bytes"},
        {{"--info", "HUGE.QV1"}, 0, "listen:  cannot load it: 3221225472 bytes, more than the 556992 bytes"},
        {{"--info", "HUGE.QV1"}, 0, "fits:    no setting makes it fit: even at 1000 Hz, 8-bit mono it is"},
        {{"--info", "long.wav"}, 0, "fits:     no setting makes it fit: even at 1000 Hz, 8-bit mono it is"},
        {{"--info", "long.wav"}, 0, "level:    not drawn: longer than the 67108864 samples"},
        {{"HUGE.QV1", "out.wav"}, 1, "HUGE.QV1 cannot be a sound file of this system: 3221225472 bytes, more than"},
        {{"--info", "zero.wav"}, 1, "not a regular file and holds more than 16777216 bytes"},
        {{"zero.wav", "OUT.QV1"}, 1, "not a regular file and holds more than 16777216 bytes"},
        {{"short.wav", "OUT.QV1"}, 0, "OUT.QV1: 8000 Hz, mono, 16-bit, 1000 frames"},
        {{"long.wav", "OUT.QV1"}, 4, "OUT.QV1 would be 3221225448 bytes, more than the 556992 bytes"},
        {{"long.wav", "out.wav"}, 4, "the sound is too long to convert: 1610612714 samples, more than the 4194304"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(command_line(c.args));
        RunResult r = run_qvconvert(dir_, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        // Both outputs are searched because --info reports on standard output and a refused
        // conversion on standard error.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_LT(r.max_rss_kb, 64 * 1024);
        // Clears what a successful case wrote, so each case starts without an output. Removing a
        // file that is not there does no harm.
        fs::remove(path("OUT.QV1"));
    }
}

// What --info says listen will make of a file is what a conversion of it
// says, in the same words: a file too big to load, a rate with no timer.
TEST_F(Qvconvert, InfoAndConversionAgreeOnWhatListenCannotDo) {
    // The size includes the 20-byte header. The rate is one the driver can play, so size is the
    // only obstacle.
    write_sparse(path("BIG.QV1"), sound_header(22050, 640 * 1024 - 20), 640 * 1024);
    // Exactly at the limit: 556972 data bytes and the header make 556992, which must still be
    // accepted.
    write_bytes(path("LARGEST.QV1"), sound_header(8000, int32_t(tools::k_largest_sound_file_bytes - 20)));
    ASSERT_EQ(::truncate(path("LARGEST.QV1").c_str(), off_t(tools::k_largest_sound_file_bytes)), 0);
    // The lowest and highest rates above zero that the 16-bit field can hold, and the one just
    // below the allowed range.
    for (auto [name, rate] : {std::pair{"SLOW.QV1", 1}, {"FAST.QV1", 65535}, {"BELOW.QV1", 999}}) {
        std::vector<uint8_t> file = sound_header(uint16_t(rate), 1000);
        // 1000 bytes of 8-bit silence, matching the header's length, so that only the rate is at
        // fault.
        file.resize(file.size() + 1000, 0x80);
        write_bytes(path(name), file);
    }
    struct Case {
        const char* file;
        const char* words;  // "" when listen plays the file as it is
    } cases[] = {
        {"BIG.QV1", "655360 bytes, more than the 556992 bytes (about 544 KB) that listen can load"},
        {"SLOW.QV1", "rate 1 Hz is outside 1000..44100 Hz: the driver has no timer for it"},
        {"FAST.QV1", "rate 65535 Hz is outside 1000..44100 Hz: the driver has no timer for it"},
        {"BELOW.QV1", "rate 999 Hz is outside 1000..44100 Hz: the driver has no timer for it"},
        {"LARGEST.QV1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        RunResult info = run_qvconvert(dir_, {"--info", c.file});
        ASSERT_EQ(info.exit_code, 0) << info.err;
        RunResult convert = run_qvconvert(dir_, {c.file, "out.wav"});
        if (*c.words == 0) {
            EXPECT_EQ(convert.exit_code, 0) << convert.err;
            EXPECT_NE(info.out.find("plays:   556972 frames"), std::string::npos) << info.out;
            // A case that fails must find no out.wav, so a success has to clear its own.
            fs::remove(path("out.wav"));
            continue;
        }
        EXPECT_NE(info.out.find(c.words), std::string::npos) << info.out;
        EXPECT_EQ(info.out.find("plays:"), std::string::npos) << info.out;
        EXPECT_EQ(convert.exit_code, 1);
        EXPECT_NE(convert.err.find(c.words), std::string::npos) << convert.err;
        EXPECT_FALSE(fs::exists(path("out.wav")));
    }
}

TEST_F(Qvconvert, HelpAndVersion) {
    RunResult help = run_qvconvert(dir_, {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* text : {"INPUT", "OUTPUT", "--rate", "--bits", "--mono", "--stereo", "--info", "Exit codes"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    RunResult version = run_qvconvert(dir_, {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    // Tests only the start of the text, so a new version number does not break it.
    EXPECT_EQ(version.out.rfind("qvconvert ", 0), 0u) << version.out;
}

}  // namespace
