#pragma once
#include <stdint.h>

#include <initializer_list>
#include <string_view>

// Where the sound card is, as the BLASTER variable says it ("A220 I7 D1
// H5 P330 T6"): the port, the IRQ, the 8-bit DMA channel and the 16-bit
// one. Plain C++ that the host's tests compile too.
namespace quavox {

struct BlasterSettings {
    uint16_t port = 0;  // 210h..280h
    int irq = -1;       // 2 (taken as 9), 3, 5, 7, 9, 10, 11, 12 or 15
    int dma8 = -1;      // 0, 1 or 3
    int dma16 = -1;     // 5, 6 or 7; -1: none given
};

// Reads the settings from words separated by blanks or commas; letters it
// does not use (P, T, M, E ...) are passed over. Gives 1 with port, IRQ
// and 8-bit channel all given and valid; else 0, with `bad` the word that
// is wrong (empty when one of the three is missing).
int parse_blaster(std::string_view text, BlasterSettings& out, std::string_view& bad);

// The load line without its BLASTER=... word (any case), copied into
// `room`; the word's value in `value` (a view into `words`) and `given`
// set when there is one. The word stands for the variable where there is
// no environment (the device driver), or where the line should say.
std::string_view without_blaster_word(std::string_view words, char* room, size_t room_bytes, std::string_view& value,
                                      bool& given);

}  // namespace quavox
