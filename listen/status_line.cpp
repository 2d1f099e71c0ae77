/*
 * Turns a status code into a message on the screen and gives the code back, so that callers can
 * keep it in error_shown and main_loop can blank the line at the next key. The notice about an
 * empty directory goes into the list area instead of the status line.
 */
#include <cstdio>

#include "listen/listen.h"

namespace listen {

namespace {

constexpr int k_status_row = 21;
constexpr int k_status_col = 14;

// Every text of the status line is 51 characters, so each one covers the one
// before it.
const char* status_line_text(int code) {
    switch (code) {
    case k_code_blank: return "                                                   ";
    case k_code_no_directory: return " ERROR - Specified directory does not exist        ";
    case k_code_no_memory: return "       ERROR - Not enough memory                   ";
    case k_code_wait: return "Please wait - retrieving file information          ";
    case k_code_not_ready: return "     ERROR - Disk drive not ready                  ";
    case k_code_read_error: return "      ERROR - Could not read disk                  ";
    default: return nullptr;
    }
}

}  // namespace

int show_status(Listen& l, int code, const char* name) {
    if (code == k_code_no_files) {
        put_text(l, 24, 12, k_light_red, k_black, "   No Quavox files    ");
        put_text(l, 24, 13, k_light_red, k_black, "in specified directory");
        return code;
    }
    if (code == k_code_cannot_open) {
        char text[80];
        // The width of 12 fits a full 8.3 name; A.WAV gets seven blanks in front, so the line
        // keeps its length.
        std::snprintf(text, sizeof text, "ERROR - Could not open sound file %12s   ", name ? name : "");
        put_text(l, k_status_col, k_status_row, k_light_red, k_black, text);
        return code;
    }
    const char* text = status_line_text(code);
    // An unknown code draws nothing but is still returned.
    if (!text) return code;
    int color = code == k_code_blank ? k_black : k_light_red;
    put_text(l, k_status_col, k_status_row, color, k_black, text);
    // The disk error is now reported. Left set, the flag would make a later plain failure look
    // like a disk error.
    if (code == k_code_not_ready || code == k_code_read_error) l.critical_error = 0;
    return code;
}

}  // namespace listen
