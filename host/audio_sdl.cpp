#include "host/audio_sdl.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int k_buffer_frames = 1024;

// The sound libraries under SDL print their own complaints on standard
// error when there is no sound card; the one line the user needs is ours.
class QuietStderr {
public:
    QuietStderr() {
        saved_ = dup(STDERR_FILENO);
        int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
        if (null_fd >= 0) close(null_fd);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

class SdlOutput : public soundunit::AudioOutput {
public:
    explicit SdlOutput(std::string& why) : why_(why) {}
    ~SdlOutput() override { stop(); }

    int start(soundunit::SoundUnit& unit) override {
        unit_ = &unit;
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the terminal owns the signals
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why_ = SDL_GetError();
            return 0;
        }
        SDL_AudioSpec want{};
        want.freq = soundunit::k_output_rate_hz;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = k_buffer_frames;
        want.callback = &SdlOutput::fill;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            why_ = SDL_GetError();
            return 0;
        }
        SDL_PauseAudioDevice(device_, 0);
        return 1;
    }

    // The audio subsystem is left to the end of the process: quitting it
    // waits for SDL's device-watching thread, a tenth of a second, which the
    // user would see as a slow start or a slow exit.
    void stop() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

private:
    static void fill(void* self, Uint8* stream, int bytes) {
        auto* output = static_cast<SdlOutput*>(self);
        output->unit_->render(reinterpret_cast<int16_t*>(stream), bytes / 4);
    }

    std::string& why_;
    soundunit::SoundUnit* unit_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<soundunit::AudioOutput> make_sdl_output(std::string& why) { return std::make_unique<SdlOutput>(why); }

}  // namespace host
