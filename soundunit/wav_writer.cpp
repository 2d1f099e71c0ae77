/*
 * Writes 16-bit stereo samples to a WAV file whose header is rewritten as the data grows. Opening
 * writes a header for no data, appending puts frames behind the bytes counted so far, and fixing
 * the header stores that count in the first 44 bytes. Each write names its own offset, so header
 * and sample writes do not disturb each other. After an error, samples and headers are skipped
 * until the next open.
 */
#include "soundunit/wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "soundunit/sound_unit.h"

namespace soundunit {

namespace {

constexpr uint16_t k_channels = 2;
constexpr uint16_t k_bits = 16;
constexpr uint32_t k_frame_bytes = k_channels * k_bits / 8;
// RIFF sizes are 32 bits; a longer recording stops growing there.
constexpr uint32_t k_max_data_bytes = 0xFFFFFFFFu - (k_wav_header_bytes - 8) - k_frame_bytes;

// Low byte first whatever the host's own order, as RIFF requires.
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

bool write_at(int fd, const uint8_t* bytes, size_t n, off_t at) {
    while (n > 0) {
        ssize_t done = pwrite(fd, bytes, n, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= size_t(done);
        at += done;
    }
    return true;
}

}  // namespace

void wav_header(uint32_t data_bytes, uint8_t h[k_wav_header_bytes]) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4000 bytes of samples give 4036. The limit
    // on the data keeps this sum within 32 bits.
    put32(h + 4, data_bytes + k_wav_header_bytes - 8);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);  // the size of the format chunk
    put16(h + 20, 1);   // PCM
    put16(h + 22, k_channels);
    put32(h + 24, k_output_rate_hz);
    put32(h + 28, k_output_rate_hz * k_frame_bytes);
    put16(h + 32, k_frame_bytes);
    put16(h + 34, k_bits);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes);
}

std::string WavWriter::fail(const char* what) {
    failed_ = true;
    return std::string("cannot ") + what + " the WAV file " + path_ + ": " + std::strerror(errno);
}

std::string WavWriter::open(const std::string& path) {
    // A file still open gets its final header here, before the path and count are reset.
    close();
    path_ = path;
    data_bytes_ = 0;
    failed_ = false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("create");
    return fix_header();
}

std::string WavWriter::append(const int16_t* samples, int frames) {
    if (fd_ < 0 || failed_ || frames <= 0) return "";
    // Room is counted in whole frames of 4 bytes. Once it is used up, further frames are dropped
    // and "" is still returned.
    uint32_t room = (k_max_data_bytes - data_bytes_) / k_frame_bytes;
    uint32_t count = std::min(uint32_t(frames), room);
    std::vector<uint8_t> bytes(size_t(count) * k_frame_bytes);
    for (size_t i = 0; i < size_t(count) * k_channels; ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
    if (!write_at(fd_, bytes.data(), bytes.size(), off_t(k_wav_header_bytes) + data_bytes_))
        return fail("write");
    // Counted only after the whole block is written, so the header never covers a block that
    // failed part way.
    data_bytes_ += uint32_t(bytes.size());
    return "";
}

std::string WavWriter::fix_header() {
    if (fd_ < 0 || failed_) return "";
    uint8_t header[k_wav_header_bytes];
    wav_header(data_bytes_, header);
    if (!write_at(fd_, header, sizeof header, 0)) return fail("write");
    return "";
}

std::string WavWriter::close() {
    if (fd_ < 0) return "";
    std::string e = fix_header();
    // An earlier header error is kept over one from closing. The descriptor is cleared either way,
    // so a second close, such as the destructor's, does nothing.
    if (::close(fd_) != 0 && e.empty()) e = fail("close");
    fd_ = -1;
    return e;
}

}  // namespace soundunit
