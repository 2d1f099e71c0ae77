#include "soundunit/paced_output.h"
#include "soundunit/sound_unit.h"
#include "soundunit/wav_writer.h"

namespace soundunit {

namespace {

// Sizes go into the header about once a second, so that a file whose
// program was killed still plays up to then.
constexpr uint32_t k_fix_every_bytes = uint32_t(k_output_rate_hz) * 4;

class WavOutput final : public PacedOutput {
public:
    explicit WavOutput(std::string path) : path_(std::move(path)) {}
    ~WavOutput() override { stop(); }

private:
    std::string begin() override {
        last_fix_ = 0;
        return writer_.open(path_);
    }

    void carry(const int16_t* samples, int frames) override {
        set_error(writer_.append(samples, frames));
        if (writer_.data_bytes() - last_fix_ >= k_fix_every_bytes) {
            set_error(writer_.fix_header());
            last_fix_ = writer_.data_bytes();
        }
    }

    std::string end() override { return writer_.close(); }

    std::string path_;
    WavWriter writer_;
    uint32_t last_fix_ = 0;
};

class NullOutput final : public PacedOutput {
public:
    ~NullOutput() override { stop(); }

private:
    void carry(const int16_t*, int) override {}
    bool keeps_silence() const override { return false; }
};

}  // namespace

std::unique_ptr<AudioOutput> make_wav_output(const std::string& path) {
    return std::make_unique<WavOutput>(path);
}

std::unique_ptr<AudioOutput> make_null_output() { return std::make_unique<NullOutput>(); }

}  // namespace soundunit
