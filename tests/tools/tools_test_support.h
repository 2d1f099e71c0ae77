#pragma once
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/host_file.h"

// Helpers shared by the tools' tests: a scratch folder, WAV files made with
// libsndfile, and running qvconvert as a user would.
namespace tools_test {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qvtools.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// Samples are given as libsndfile's shorts; for an 8-bit file each is a
// multiple of 256, which libsndfile stores exactly.
inline void write_wav(const std::string& path, int rate, int channels, int subformat, const std::vector<short>& samples,
                      int major = SF_FORMAT_WAV) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = major | subformat;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    sf_writef_short(sf, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(sf);
}

struct WavContents {
    SF_INFO info{};
    std::vector<short> samples;
};

inline WavContents read_wav(const std::string& path) {
    WavContents w;
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &w.info);
    EXPECT_NE(sf, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!sf) return w;
    w.samples.resize(size_t(w.info.frames) * size_t(w.info.channels));
    sf_readf_short(sf, w.samples.data(), w.info.frames);
    sf_close(sf);
    return w;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) { return support::host_file_bytes(path); }

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A deterministic spread of samples that reaches both ends of the range.
inline std::vector<short> test_samples(size_t count, int bits) {
    std::vector<short> s(count);
    uint32_t x = 12345;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        int v = int(x >> 16) - 32768;
        if (i % 7 == 0) v = (i % 14 == 0) ? 32767 : -32768;
        s[i] = bits == 8 ? short((v >> 8) * 256) : short(v);
    }
    return s;
}

struct RunResult {
    int exit_code = -1;
    std::string out, err;
    long max_rss_kb = 0;  // the most memory qvconvert held at once
};

inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs qvconvert in a folder; its output goes to files outside that folder so
// that the folder shows exactly what qvconvert left there. GNU time measures
// the memory it held: a process of its own, so that none of the test's own
// memory is counted.
inline RunResult run_qvconvert(const std::string& folder, const std::vector<std::string>& args) {
    std::string capture = (fs::temp_directory_path() / ("qvconvert-run-" + std::to_string(::getpid()))).string();
    std::string cmd = "umask 022 && cd " + quoted(folder) + " && exec /usr/bin/time -f %M -o " +
                      quoted(capture + ".rss") + " " + quoted(std::string(QUAVOX_BIN_DIR) + "/qvconvert");
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " >" + quoted(capture + ".out") + " 2>" + quoted(capture + ".err") + " </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& p) { return support::host_file_text(p); };
    r.out = slurp(capture + ".out");
    r.err = slurp(capture + ".err");
    std::string rss = slurp(capture + ".rss");
    // GNU time notes a signal's death on a line of its own before the figure.
    r.max_rss_kb = std::atol(rss.substr(rss.find_last_of('\n', rss.size() - 2) + 1).c_str());
    for (const char* ext : {".out", ".err", ".rss"}) fs::remove(capture + ext);
    return r;
}

}  // namespace tools_test
