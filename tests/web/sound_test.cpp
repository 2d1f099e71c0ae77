// A sound LISTEN plays in the web site's bundle is heard: the engine's
// samples carry the sound's pitch and length, within what the card's
// resampling allows.
#include <gtest/gtest.h>

#include <string>

#include "web_run.h"

namespace {

using WebSound = webtest::NeedsWebBuild;

// BEEP.QV1, the third demo sound: 1 kHz for 0.22 s and a release of 20 ms.
TEST_F(WebSound, ListenPlaysTheBeepAtItsPitchAndLength) {
    webtest::WebResult web = webtest::run_bundle(
        {.bundle = "listen",
         .steps = {"wait_text 10000 sound files,", "settle 300", "sound 500 before", "key down", "changed 10000",
                   "settle 200", "key down", "changed 10000", "settle 200", "key enter", "sound 1500 beep"},
         .extract_to = ""});
    ASSERT_TRUE(web.finished) << web.problem;
    const webtest::Sound& quiet = web.sounds["before"];
    const webtest::Sound& beep = web.sounds["beep"];
    EXPECT_GT(quiet.samples, 0) << "no samples came while LISTEN waited";
    EXPECT_EQ(quiet.active_ms, 0) << "sound before any was played";
    EXPECT_GT(beep.samples, beep.rate_hz) << "the samples stopped";
    EXPECT_NEAR(beep.freq_hz, 1000, 15);
    EXPECT_NEAR(beep.active_ms, 240, 25);
    EXPECT_GT(beep.peak, 0.2);
}

}  // namespace
