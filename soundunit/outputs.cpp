/*
 * Supplies the two outputs that need no audio device, each a sink driven by PacedOutput's clocked
 * thread: one appends rendered blocks and idle silence to a WAV file, the other only lets the
 * unit's time pass.
 */
#include "soundunit/paced_output.h"
#include "soundunit/sound_unit.h"
#include "soundunit/wav_writer.h"

namespace soundunit {

namespace {

// Sizes go into the header about once a second, so that a file whose
// program was killed still plays up to then.
constexpr uint32_t k_fix_every_bytes = uint32_t(k_output_rate_hz) * 4;

class WavSink final : public PacedSink {
public:
    explicit WavSink(std::string path) : path_(std::move(path)) {}

    std::string begin() override {
        last_fix_ = 0;
        return writer_.open(path_);
    }

    std::string carry(const int16_t* samples, int frames) override {
        std::string error = writer_.append(samples, frames);
        if (writer_.data_bytes() - last_fix_ >= k_fix_every_bytes) {
            std::string fix_error = writer_.fix_header();
            // An append error wins over a header error; the mark below moves even after a failed
            // fix, so the next try waits for another second's bytes.
            if (error.empty()) error = fix_error;
            last_fix_ = writer_.data_bytes();
        }
        return error;
    }

    std::string end() override { return writer_.close(); }

private:
    std::string path_;
    WavWriter writer_;
    uint32_t last_fix_ = 0;
};

class NullSink final : public PacedSink {
public:
    std::string carry(const int16_t*, int) override { return ""; }
    bool keeps_silence() const override { return false; }
    // Makes PacedOutput call advance() instead of render(), so carry() is not reached.
    bool hears() const override { return false; }
};

}  // namespace

std::unique_ptr<AudioOutput> make_wav_output(const std::string& path) {
    return std::make_unique<PacedOutput>(std::make_unique<WavSink>(path));
}

std::unique_ptr<AudioOutput> make_null_output(NullStart when) {
    // PacedOutput honours the late start only for a sink that keeps no silence.
    return std::make_unique<PacedOutput>(std::make_unique<NullSink>(), when == NullStart::at_first_sound);
}

}  // namespace soundunit
