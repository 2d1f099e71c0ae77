#include "tools/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// Far beyond any sound the emulated PC can hold, but a bound on memory.
constexpr sf_count_t k_max_decoded_samples = sf_count_t(1) << 30;

// libsndfile's virtual I/O over a byte vector: `bytes` is read, and
// `written`, when there is one, is the same vector grown by writes.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    std::vector<uint8_t>* written = nullptr;
    sf_count_t position = 0;
};

sf_count_t mem_length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? sf_count_t(m->bytes->size()) : 0;
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t mem_read(void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t size = sf_count_t(m->bytes->size());
    if (m->position >= size || count <= 0) return 0;
    sf_count_t n = std::min(count, size - m->position);
    std::memcpy(out, m->bytes->data() + m->position, size_t(n));
    m->position += n;
    return n;
}

sf_count_t mem_write(const void* in, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    if (count <= 0 || !m->written) return 0;
    size_t end = size_t(m->position + count);
    if (end > m->written->size()) m->written->resize(end);
    std::memcpy(m->written->data() + m->position, in, size_t(count));
    m->position += count;
    return count;
}

sf_count_t mem_tell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memory_io() { return SF_VIRTUAL_IO{mem_length, mem_seek, mem_read, mem_write, mem_tell}; }

SNDFILE* open_for_reading(MemoryFile& memory, SF_INFO& info, std::string& error) {
    SF_VIRTUAL_IO io = memory_io();
    info = SF_INFO{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!sf) error = std::string("not an audio file that can be read (") + sf_strerror(nullptr) + ")";
    return sf;
}

bool is_8_bit(const SF_INFO& info) {
    int sub = info.format & SF_FORMAT_SUBMASK;
    return sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
}

}  // namespace

bool decode_audio_file(const std::vector<uint8_t>& file, Audio& audio, std::string& error) {
    MemoryFile memory{&file};
    SF_INFO info;
    SNDFILE* sf = open_for_reading(memory, info, error);
    if (!sf) return false;
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(sf);
        error = "the audio file gives no channels or no sample rate";
        return false;
    }
    if (info.frames > k_max_decoded_samples / info.channels) {
        sf_close(sf);
        error = "the audio file is too long to convert";
        return false;
    }
    std::vector<float> samples(size_t(info.frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(sf, samples.data(), info.frames);
    sf_close(sf);
    if (got < 0) got = 0;
    samples.resize(size_t(got) * size_t(info.channels));
    audio.rate_hz = info.samplerate;
    audio.channels = info.channels;
    audio.source_bits = is_8_bit(info) ? 8 : 16;
    audio.samples = std::move(samples);
    return true;
}

bool encode_wav_file(const Audio& audio, int bits, std::vector<uint8_t>& file, std::string& error) {
    file.clear();
    MemoryFile memory{&file, &file};
    SF_VIRTUAL_IO io = memory_io();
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
    shorts.reserve(audio.samples.size());
    for (float s : audio.samples) shorts.push_back(quantise_to_short(s, bits));
    sf_count_t frames = sf_count_t(audio.frames());
    sf_count_t written = sf_writef_short(sf, shorts.data(), frames);
    if (written != frames) error = std::string("cannot write the WAV samples (") + sf_strerror(sf) + ")";
    sf_close(sf);
    return written == frames;
}

bool describe_audio_file(const std::vector<uint8_t>& file, std::string& text, std::string& error) {
    MemoryFile memory{&file};
    SF_INFO info;
    SNDFILE* sf = open_for_reading(memory, info, error);
    if (!sf) return false;
    SF_FORMAT_INFO major{};
    major.format = info.format & SF_FORMAT_TYPEMASK;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
    SF_FORMAT_INFO sub{};
    sub.format = info.format & SF_FORMAT_SUBMASK;
    sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof sub);
    sf_close(sf);
    char buf[320];
    std::snprintf(buf, sizeof buf, "format:   %s, %s\nrate:     %d Hz\nchannels: %d\nframes:   %lld\n",
                  major.name ? major.name : "?", sub.name ? sub.name : "?", info.samplerate, info.channels,
                  static_cast<long long>(info.frames));
    text = buf;
    return true;
}

}  // namespace tools
