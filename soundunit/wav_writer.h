#pragma once
#include <cstdint>
#include <string>

// A 16-bit stereo PCM WAV file at the output rate, written as it grows. The
// sizes in its header are put right whenever fix_header() is called, so a
// file whose writer was killed still reads up to the last fix-up.
namespace soundunit {

constexpr int k_wav_header_bytes = 44;

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates the file; "" or what went wrong.
    std::string open(const std::string& path);
    // "" or what went wrong; after an error nothing more is written.
    std::string append(const int16_t* interleaved, int frames);
    std::string fix_header();
    // Fixes the header and closes; "" or what went wrong.
    std::string close();

    bool is_open() const { return fd_ >= 0; }
    uint32_t data_bytes() const { return data_bytes_; }

private:
    std::string fail(const char* what);

    std::string path_;
    int fd_ = -1;
    uint32_t data_bytes_ = 0;
    bool failed_ = false;
};

// The 44 header bytes for `data_bytes` bytes of samples.
void wav_header(uint32_t data_bytes, uint8_t out[k_wav_header_bytes]);

}  // namespace soundunit
