#pragma once

namespace machine {

// DOS key codes as function 08h gives them: an extended key is 0, then its
// scan code on the next read.
constexpr int k_key_enter = 13;
constexpr int k_key_esc = 27;
constexpr int k_key_backspace = 8;
constexpr int k_key_tab = 9;
constexpr int k_key_ctrl_c = 3;
constexpr int k_key_extended = 0;

constexpr int k_scan_f1 = 59;
constexpr int k_scan_f2 = 60;
constexpr int k_scan_f3 = 61;
constexpr int k_scan_f10 = 68;
constexpr int k_scan_home = 71;
constexpr int k_scan_up = 72;
constexpr int k_scan_pgup = 73;
constexpr int k_scan_grey_minus = 74;
constexpr int k_scan_left = 75;
constexpr int k_scan_center = 76;
constexpr int k_scan_right = 77;
constexpr int k_scan_grey_plus = 78;
constexpr int k_scan_end = 79;
constexpr int k_scan_down = 80;
constexpr int k_scan_pgdn = 81;
constexpr int k_scan_ins = 82;
constexpr int k_scan_del = 83;

}  // namespace machine
