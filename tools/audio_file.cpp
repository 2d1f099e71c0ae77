/*
 * Decodes host audio files through libsndfile and encodes WAV files into memory. Both directions
 * use libsndfile's virtual I/O: callbacks that receive a user pointer, the AudioInput when reading
 * or a MemoryOutput when writing, and keep the byte position there. open_file and open_bytes both
 * end in open_virtual, which parses the header; after that succeeds, the format is known without
 * decoding a sample. read_mixed collects what read_pieces decodes and remixes chunk by chunk.
 * Failures come back as false with a text in `error`.
 */
#include "tools/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/remix.h"

namespace tools {

// libsndfile's virtual I/O over an AudioInput: pread on its file, or its
// bytes in memory.
struct AudioInputIo {
    static AudioInput& of(void* user) { return *static_cast<AudioInput*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).size_); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        AudioInput& a = of(user);
        // Seeking from the end takes a negative offset: with 1000 bytes, SEEK_END and -128 give
        // position 872. Only positions before the start are refused; one past the end is kept, and
        // read then returns 0.
        sf_count_t base = whence == SEEK_CUR ? a.position_ : whence == SEEK_END ? sf_count_t(a.size_) : 0;
        if (base + offset < 0) return -1;
        a.position_ = base + offset;
        return a.position_;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        AudioInput& a = of(user);
        // Since seek may leave the position past the end, this test also keeps the remaining count
        // below from going negative.
        if (a.position_ >= a.size_ || count <= 0) return 0;
        sf_count_t n = std::min<sf_count_t>(count, a.size_ - a.position_);
        // A negative fd_ means that the source is bytes_; open_file resets fd_ after it has
        // drained a pipe, so that reads come here.
        if (a.fd_ < 0) {
            std::memcpy(out, a.bytes_.data() + a.position_, size_t(n));
        } else {
            ssize_t got;
            // pread leaves the descriptor's own offset alone, so position_ is the one place that
            // records where reading stands.
            do got = ::pread(a.fd_, out, size_t(n), off_t(a.position_));
            while (got < 0 && errno == EINTR);
            if (got <= 0) return 0;
            n = got;
        }
        a.position_ += n;
        return n;
    }
    // The handle is opened with SFM_READ; this only fills the slot in the callback table.
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position_; }
};

namespace {

// libsndfile's virtual I/O over a byte vector that writes grow.
struct MemoryOutput {
    // Not owned: the vector must outlive the libsndfile handle that writes to it.
    std::vector<uint8_t>* written;
    sf_count_t position = 0;
};

sf_count_t out_length(void* user) { return sf_count_t(static_cast<MemoryOutput*>(user)->written->size()); }

sf_count_t out_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryOutput*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? sf_count_t(m->written->size()) : 0;
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t out_read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryOutput*>(user);
    sf_count_t size = sf_count_t(m->written->size());
    if (m->position >= size || count <= 0) return 0;
    sf_count_t n = std::min(count, size - m->position);
    std::memcpy(out, m->written->data() + m->position, size_t(n));
    m->position += n;
    return n;
}

sf_count_t out_write(const void* in, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryOutput*>(user);
    if (count <= 0) return 0;
    size_t end = size_t(m->position + count);
    // The vector grows but never shrinks here. A write inside the existing bytes replaces them, as
    // when a header is rewritten after the samples: 4 bytes at position 4 of a 44-byte file leave
    // it at 44.
    if (end > m->written->size()) m->written->resize(end);
    std::memcpy(m->written->data() + m->position, in, size_t(count));
    m->position += count;
    return count;
}

sf_count_t out_tell(void* user) { return static_cast<MemoryOutput*>(user)->position; }

// Frames decoded at a time before they are mixed.
constexpr sf_count_t k_chunk_frames = 16384;

}  // namespace

// The handle goes first, because its callbacks read through fd_. Failed opens also leave their
// cleanup to this destructor.
AudioInput::~AudioInput() {
    if (sf_) sf_close(sf_);
    if (fd_ >= 0) ::close(fd_);
}

bool AudioInput::open_virtual(std::string& error) {
    SF_VIRTUAL_IO io{AudioInputIo::length, AudioInputIo::seek, AudioInputIo::read, AudioInputIo::write,
                     AudioInputIo::tell};
    info_ = SF_INFO{};
    // libsndfile keeps `this` as the user pointer, so the object must stay at its address while
    // sf_ is open; that is why the class cannot be copied.
    sf_ = sf_open_virtual(&io, SFM_READ, &info_, this);
    if (!sf_) {
        // With no handle to ask, the null argument fetches the error of the failed open.
        error = std::string("not an audio file that can be read (") + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info_.channels < 1 || info_.samplerate < 1 || info_.frames < 0) {
        error = "the audio file gives no channels or no sample rate";
        return false;
    }
    return true;
}

bool AudioInput::open_file(const std::string& path, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // Opening a directory read-only succeeds, so it has to be caught here.
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read " + path + ": it is a directory";
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        size_ = st.st_size;
        return open_virtual(error);
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        // Checked before the chunk is appended, so the buffer never exceeds the limit; an input of
        // exactly the limit is accepted.
        if (int64_t(bytes.size()) + n > k_max_unseekable_audio_bytes) {
            error = "cannot read " + path + ": it is not a regular file and holds more than " +
                    std::to_string(k_max_unseekable_audio_bytes) + " bytes; convert it from a file";
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd_);
    // This switches the read callback to bytes_ and keeps the destructor from closing the
    // descriptor a second time.
    fd_ = -1;
    return open_bytes(std::move(bytes), error);
}

bool AudioInput::open_bytes(std::vector<uint8_t> bytes, std::string& error) {
    bytes_ = std::move(bytes);
    // Must be set before open_virtual, because the length callback reports it.
    size_ = int64_t(bytes_.size());
    return open_virtual(error);
}

int AudioInput::source_bits() const {
    int sub = info_.format & SF_FORMAT_SUBMASK;
    // Whatever is not 8-bit PCM, such as 24-bit, float or compressed data, counts as 16 bits.
    return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 ? 8 : 16;
}

bool AudioInput::read_pieces(int64_t max_frames, int channels, const std::function<void(const Audio&)>& take,
                             std::string& error) {
    // Rewinding makes each call start at the first frame. A failed seek is ignored when the header
    // gives no frames, since there is nothing to decode.
    if (sf_seek(sf_, 0, SEEK_SET) < 0 && info_.frames > 0) {
        error = std::string("cannot read the audio file (") + sf_strerror(sf_) + ")";
        return false;
    }
    Audio chunk;
    chunk.rate_hz = info_.samplerate;
    chunk.channels = info_.channels;
    chunk.source_bits = source_bits();
    int64_t left = std::min<int64_t>(max_frames, info_.frames);
    while (left > 0) {
        sf_count_t want = std::min<sf_count_t>(k_chunk_frames, left);
        // Restores the full size after a short read has cut the vector. For 40000 frames the
        // requests are 16384, 16384 and 7232.
        chunk.samples.resize(size_t(want) * size_t(info_.channels));
        sf_count_t got = sf_readf_float(sf_, chunk.samples.data(), want);
        if (got <= 0) break;  // a file shorter than its header says: what is there
        // Audio derives its frame count from the vector's size, so the unread tail must go before
        // mixing.
        chunk.samples.resize(size_t(got) * size_t(info_.channels));
        take(remix_channels(chunk, channels));
        left -= got;
    }
    return true;
}

bool AudioInput::read_mixed(int64_t max_frames, int channels, Audio& out, std::string& error) {
    out = Audio{};
    out.rate_hz = info_.samplerate;
    out.channels = channels;
    out.source_bits = source_bits();
    return read_pieces(max_frames, channels, [&out](const Audio& mixed) {
        out.samples.insert(out.samples.end(), mixed.samples.begin(), mixed.samples.end());
    }, error);
}

std::string AudioInput::describe() const {
    SF_FORMAT_INFO major{};
    major.format = info_.format & SF_FORMAT_TYPEMASK;
    // Format names belong to the library and not to a file, hence the null handle. A name that is
    // not found stays null and prints as "?".
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
    SF_FORMAT_INFO sub{};
    sub.format = info_.format & SF_FORMAT_SUBMASK;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof sub);
    char buf[320];
    std::snprintf(buf, sizeof buf, "format:   %s, %s\nrate:     %d Hz\nchannels: %d\nframes:   %lld\n",
                  major.name ? major.name : "?", sub.name ? sub.name : "?", info_.samplerate, info_.channels,
                  static_cast<long long>(info_.frames));
    return buf;
}

bool encode_wav_file(const Audio& audio, int bits, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    MemoryOutput memory{&file};
    SF_VIRTUAL_IO io{out_length, out_seek, out_read, out_write, out_tell};
    SF_INFO info{};
    info.samplerate = audio.rate_hz;
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (!sf) {
        error = std::string("cannot make a WAV file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    // Quantised here rather than by libsndfile, whose float scaling would not
    // give 8- and 16-bit samples back exactly.
    std::vector<short> shorts;
    // For 8 bits each short is a multiple of 256, and libsndfile stores its high byte offset by
    // 128: 16384 becomes 64 + 128 = 192.
    shorts.reserve(audio.samples.size());
    for (float s : audio.samples) shorts.push_back(quantise_to_short(s, bits));
    sf_count_t frames = sf_count_t(audio.frames());
    sf_count_t written = sf_writef_short(sf, shorts.data(), frames);
    // The error text must be fetched before sf_close frees the handle. `file` is complete only
    // after the close, which finishes the header.
    if (written != frames) error = std::string("cannot write the WAV samples (") + sf_strerror(sf) + ")";
    sf_close(sf);
    return written == frames;
}

}  // namespace tools
