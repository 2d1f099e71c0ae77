/*
 * Changes the number of channels and the sample rate of audio held as interleaved floats.
 * remix_channels averages or doubles the samples of each frame. resample hands the work to
 * resample_step, which makes one libsamplerate call, and repeats it when the ratio is too large
 * for a single step.
 */
#include "tools/remix.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// libsamplerate takes ratios from 1/256 to 256; a larger change of rate is
// made in steps.
constexpr double k_max_step_ratio = 256.0;

bool resample_step(const Audio& audio, double ratio, int rate_hz, Audio& out, std::string& error) {
    size_t in_frames = audio.frames();
    // Rounding up and adding 16 frames leaves the converter some room: 1000 frames at a ratio of
    // 0.5 get space for 516. The buffer is cut to the frames really produced afterwards.
    size_t out_frames = size_t(std::ceil(double(in_frames) * ratio)) + 16;
    std::vector<float> result(out_frames * size_t(audio.channels));
    SRC_DATA data{};
    data.data_in = audio.samples.data();
    data.input_frames = long(in_frames);
    data.data_out = result.data();
    data.output_frames = long(out_frames);
    data.src_ratio = ratio;
    data.end_of_input = 1;
    int rc = src_simple(&data, SRC_SINC_BEST_QUALITY, audio.channels);
    if (rc != 0) {
        error = std::string("resampling failed: ") + src_strerror(rc);
        return false;
    }
    result.resize(size_t(data.output_frames_gen) * size_t(audio.channels));
    out.rate_hz = rate_hz;
    out.channels = audio.channels;
    out.source_bits = audio.source_bits;
    out.samples = std::move(result);
    return true;
}

}  // namespace

// Unless the count already matches, channels must be 1 or 2: any other value would take the stereo
// path and still write two samples a frame.
Audio remix_channels(const Audio& audio, int channels) {
    if (audio.channels == channels) return audio;
    Audio out;
    out.rate_hz = audio.rate_hz;
    out.channels = channels;
    out.source_bits = audio.source_bits;
    size_t frames = audio.frames();
    int in_ch = audio.channels;
    out.samples.reserve(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f) {
        const float* frame = &audio.samples[f * size_t(in_ch)];
        if (channels == 1) {
            float sum = 0;
            for (int c = 0; c < in_ch; ++c) sum += frame[c];
            out.samples.push_back(sum / float(in_ch));
            continue;
        }
        if (in_ch == 1) {
            out.samples.push_back(frame[0]);
            out.samples.push_back(frame[0]);
            continue;
        }
        // At least two channels come in here, so neither count stays 0. With five, left is the
        // mean of channels 0, 2 and 4, and right that of 1 and 3.
        float sides[2] = {0, 0};
        int counts[2] = {0, 0};
        for (int c = 0; c < in_ch; ++c) {
            sides[c % 2] += frame[c];
            counts[c % 2] += 1;
        }
        out.samples.push_back(sides[0] / float(counts[0]));
        out.samples.push_back(sides[1] / float(counts[1]));
    }
    return out;
}

bool resample(Audio audio, int rate_hz, Audio& out, std::string& error) {
    Audio current = std::move(audio);
    // Equal rates skip the loop, and the audio is moved through unchanged. From 100 Hz to 44100 Hz
    // the ratio is 441, so the first step goes to 25600 Hz and the second to 44100 Hz.
    while (current.rate_hz != rate_hz) {
        double ratio = double(rate_hz) / double(current.rate_hz);
        int step_rate = rate_hz;
        if (ratio > k_max_step_ratio) step_rate = int(current.rate_hz * k_max_step_ratio);
        // Rounding up keeps the step within the limit: from 1000000 Hz to 1000 Hz the first step
        // goes to 3907 Hz, a little less than a 256-fold drop.
        if (ratio < 1.0 / k_max_step_ratio) step_rate = int(std::ceil(current.rate_hz / k_max_step_ratio));
        Audio next;
        if (!resample_step(current, double(step_rate) / double(current.rate_hz), step_rate, next, error)) return false;
        current = std::move(next);
    }
    out = std::move(current);
    return true;
}

}  // namespace tools
