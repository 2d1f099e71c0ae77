#include "host/audio_sdl.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace host {

namespace {

// 512 frames is 11.6 ms at 44.1 kHz: a sound starts within that of its key.
constexpr int k_buffer_frames = 512;

// SDL is opened when a program asks for the audio device, not linked: with
// the dozens of libraries it pulls in, loading it would take longer at every
// start than drawing the first screen.
struct SdlLibrary {
    decltype(&SDL_SetHint) set_hint = nullptr;
    decltype(&SDL_InitSubSystem) init_subsystem = nullptr;
    decltype(&SDL_GetError) get_error = nullptr;
    decltype(&SDL_OpenAudioDevice) open_device = nullptr;
    decltype(&SDL_PauseAudioDevice) pause_device = nullptr;
    decltype(&SDL_CloseAudioDevice) close_device = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) device_status = nullptr;

    bool load(std::string& why) {
        if (open_device) return true;
        void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = "the SDL2 library is not installed";
            return false;
        }
        bool all = find(handle, "SDL_SetHint", set_hint) && find(handle, "SDL_InitSubSystem", init_subsystem) &&
                   find(handle, "SDL_GetError", get_error) && find(handle, "SDL_OpenAudioDevice", open_device) &&
                   find(handle, "SDL_PauseAudioDevice", pause_device) &&
                   find(handle, "SDL_CloseAudioDevice", close_device) &&
                   find(handle, "SDL_GetAudioDeviceStatus", device_status);
        if (!all) {
            open_device = nullptr;
            why = "the SDL2 library lacks its audio functions";
        }
        return all;
    }

    template <typename F>
    static bool find(void* handle, const char* name, F& out) {
        out = reinterpret_cast<F>(dlsym(handle, name));
        return out != nullptr;
    }
};

SdlLibrary& sdl() {
    static SdlLibrary library;
    return library;
}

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

class SdlOutput final : public soundunit::AudioOutput {
public:
    SdlOutput() = default;
    ~SdlOutput() override { stop(); }
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    int start(soundunit::SoundUnit& unit) override {
        if (device_ != 0) return 1;
        unit_ = &unit;
        why_.clear();
        lost_.store(false);
        if (!sdl().load(why_)) return 0;
        sdl().set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the terminal owns the signals
        QuietStderr quiet;
        if (sdl().init_subsystem(SDL_INIT_AUDIO) != 0) {
            why_ = sdl().get_error();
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
        device_ = sdl().open_device(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            why_ = sdl().get_error();
            return 0;
        }
        sdl().pause_device(device_, 0);
        return 1;
    }

    // The audio subsystem is left to the end of the process: quitting it
    // waits for SDL's device-watching thread, a tenth of a second, which the
    // user would see as a slow start or a slow exit.
    void stop() override {
        if (device_ == 0) return;
        sdl().close_device(device_);
        device_ = 0;
    }

    std::string error() const override {
        if (!why_.empty()) return why_;
        return lost_.load() ? "the audio device was lost while the program ran; the sounds after that were silent"
                            : "";
    }

private:
    // SDL goes on calling back at the device's pace after the device is
    // lost, so the unit's sounds still end on time; only the loss is noted.
    static void fill(void* self, Uint8* stream, int bytes) {
        auto* output = static_cast<SdlOutput*>(self);
        output->unit_->render(reinterpret_cast<int16_t*>(stream), bytes / 4);
        if (!output->lost_.load(std::memory_order_relaxed) &&
            sdl().device_status(output->device_) == SDL_AUDIO_STOPPED)
            output->lost_.store(true);
    }

    // Written on the program's thread only, before the device runs.
    std::string why_;
    std::atomic<bool> lost_{false};
    soundunit::SoundUnit* unit_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
};

class DeviceOutput final : public soundunit::AudioOutput {
public:
    explicit DeviceOutput(std::function<void(const std::string&)> no_device) : no_device_(std::move(no_device)) {}
    ~DeviceOutput() override { stop(); }
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    int start(soundunit::SoundUnit& unit) override {
        unit_ = &unit;
        unit.set_sound_listener([this] { open(); });
        return 1;
    }

    void stop() override {
        if (unit_) unit_->set_sound_listener(nullptr);
        if (output_) output_->stop();
    }

    std::string error() const override { return output_ ? output_->error() : ""; }

private:
    // On the program's thread, at the first call that needs sound.
    void open() {
        auto device = std::make_unique<SdlOutput>();
        if (device->start(*unit_)) {
            output_ = std::move(device);
            return;
        }
        std::string why = device->error();
        output_ = soundunit::make_null_output();
        output_->start(*unit_);
        if (no_device_) no_device_(why.empty() ? "none found" : why);
    }

    std::function<void(const std::string&)> no_device_;
    soundunit::SoundUnit* unit_ = nullptr;
    std::unique_ptr<soundunit::AudioOutput> output_;
};

}  // namespace

std::unique_ptr<soundunit::AudioOutput> make_device_output(std::function<void(const std::string&)> no_device) {
    return std::make_unique<DeviceOutput>(std::move(no_device));
}

}  // namespace host
