/*
 * Works out file sizes by arithmetic alone, without converting anything, and searches a fixed
 * ladder of rates and sample forms for the first that fits. The advice text is that search's
 * result put into words, with the options that would produce it.
 */
#include "tools/sound_fit.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/audio.h"
#include "tools/sound_file.h"

namespace tools {

int64_t sound_file_bytes(int64_t frames, int from_rate_hz, int rate_hz, int bits, int channels) {
    int64_t out_frames = frames;
    if (from_rate_hz != rate_hz && from_rate_hz > 0)
        out_frames = int64_t(std::ceil(double(frames) * double(rate_hz) / double(from_rate_hz)));
    // For example, 1001 frames from 44100 to 22050 Hz round up to 501, which as 16-bit stereo
    // makes 20 + 501 * 2 * 2 = 2024 bytes.
    return k_sound_header_bytes + out_frames * channels * (bits / 8);
}

FitSettings fitting_settings(int64_t frames, int rate_hz, int bits, int channels) {
    int own_rate = rate_hz < k_min_rate_hz ? k_min_rate_hz : rate_hz > k_max_rate_hz ? k_max_rate_hz : rate_hz;
    std::vector<int> rates = {own_rate};
    // The list must stay in descending order, because the search stops at the first fit.
    for (int r : {32000, 22050, 16000, 11025, 8000, 5512, 4000, 2000, k_min_rate_hz})
        if (r < own_rate) rates.push_back(r);
    const int two = channels > 1 ? 2 : 1, wide = bits > 8 ? 16 : 8;
    const int forms[4][2] = {{two, wide}, {two, 8}, {1, wide}, {1, 8}};  // channels, bits
    FitSettings smallest;
    for (int r : rates)
        for (const auto& form : forms) {
            // Ten seconds of 16-bit stereo at 44100 Hz need 1764020 bytes; 8-bit stereo and 16-bit
            // mono need 882020 each, and 8-bit mono fits with 441020, so the rate is kept.
            FitSettings s{false, r, form[1], form[0], sound_file_bytes(frames, rate_hz, r, form[1], form[0])};
            if (s.size_bytes <= k_largest_sound_file_bytes) {
                s.found = true;
                return s;
            }
            // A size of 0 marks that nothing is recorded yet, as a real size includes the header.
            if (smallest.size_bytes == 0 || s.size_bytes < smallest.size_bytes) smallest = s;
        }
    return smallest;
}

std::string fit_advice(int64_t frames, int rate_hz, int bits, int channels) {
    FitSettings s = fitting_settings(frames, rate_hz, bits, channels);
    char buf[200];
    // Adding 512 rounds to the nearest KB: 441020 bytes give 431.
    long long kb = (s.size_bytes + 512) / 1024;
    const char* form = s.channels == 2 ? "stereo" : "mono";
    if (!s.found) {
        std::snprintf(buf, sizeof buf, "no setting makes it fit: even at %d Hz, %d-bit mono it is %lld KB", s.rate_hz,
                      s.bits, kb);
        return buf;
    }
    std::string options = "--rate " + std::to_string(s.rate_hz) + " --bits " + std::to_string(s.bits);
    if (s.channels == 1 && channels > 1) options += " --mono";
    std::snprintf(buf, sizeof buf, "at %d Hz, %d-bit %s it is %lld KB (qvconvert %s)", s.rate_hz, s.bits, form, kb,
                  options.c_str());
    return buf;
}

}  // namespace tools
