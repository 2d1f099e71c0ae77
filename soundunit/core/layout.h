#pragma once
#include <cstdint>

// The bytes the unit lays out in emulated memory, as its clients find them.
// The unit keeps its own copy of these numbers: it is the other side of the
// interface, not a client of it.
namespace soundunit {

constexpr int k_unit_interrupt = 0x65;
constexpr const char k_unit_signature[] = "QUAVOX VER 1.100";
constexpr int k_signature_bytes = 16;

// From the entry point E.
constexpr uint16_t k_entry_signature = 2;
constexpr uint16_t k_entry_values = 18;  // six words
constexpr uint16_t k_entry_status = 30;
constexpr uint16_t k_status_bytes = 16;
constexpr uint16_t k_entry_code = k_entry_status + k_status_bytes;  // where the jump at E lands
constexpr uint16_t k_block_paragraphs = 4;

// The status block, from its start.
constexpr uint16_t k_status_playing = 4;  // bit v set while voice v sounds
constexpr uint16_t k_status_level = 5;
constexpr uint16_t k_status_engaged = 6;
constexpr uint16_t k_status_rate = 8;  // word
constexpr uint16_t k_status_timer_value = 14;
constexpr uint16_t k_status_rate_factor = 15;

// A sound block's header, little-endian.
constexpr uint16_t k_header_flags = 1;
constexpr uint16_t k_header_length = 4;  // 32-bit signed, bytes
constexpr uint16_t k_header_data = 8;    // offset word, then segment word
constexpr uint16_t k_header_frames = 16;  // 32-bit signed
constexpr uint8_t k_flag_stereo = 0x08;
constexpr uint8_t k_flag_16bit = 0x02;

// Functions (AH).
constexpr uint8_t k_fn_set_level = 0x01;
constexpr uint8_t k_fn_enable_output = 0x02;
constexpr uint8_t k_fn_stop_all = 0x03;
constexpr uint8_t k_fn_set_timer = 0x04;
constexpr uint8_t k_fn_start_voice = 0x08;
constexpr uint8_t k_fn_stop_voice = 0x09;
constexpr uint8_t k_fn_voice_control = 0x0D;
constexpr uint8_t k_fn_set_sound = 0x0F;
constexpr uint8_t k_fn_set_repeat = 0x10;

// A repeat count is the number of passes, the one under way included: 255
// is without end, 0 is taken as 1.
constexpr uint8_t k_repeat_forever = 255;
constexpr int k_max_level = 127;
// voice_control V X with X 0..127 places voice V between the left (0) and
// the right (127); 64 is both sides at full level, the mono that voice 0
// goes back to after a stereo sound has put it on the left. Larger X mean
// nothing.
constexpr int k_pan_left = 0;
constexpr int k_pan_centre = 64;
constexpr int k_pan_right = 127;
constexpr int k_max_voices = 4;

// What the mixer gives: interleaved stereo, 16-bit signed.
constexpr int k_output_rate_hz = 44100;

}  // namespace soundunit
