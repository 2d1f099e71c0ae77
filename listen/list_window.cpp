#include "listen/listen.h"

namespace listen {

namespace {

// The edges enclose screen rows 8 to 17, which follow from k_first_list_row and k_list_rows; these
// values must change together.
constexpr int k_top_edge_row = 7;
constexpr int k_bottom_edge_row = 18;
constexpr int k_left_col = 15;
// Columns 16 to 54 lie between the borders, 39 cells, exactly the width of an information line.
constexpr int k_right_col = 55;
constexpr int k_line_col = 16;
constexpr int k_marker_col = 4;

// Code page 437 box characters.
constexpr char k_double_horizontal = char(205);
constexpr char k_single_horizontal = char(196);
constexpr char k_double_vertical = char(186);
constexpr char k_top_left_closed = char(201);
constexpr char k_top_right_closed = char(187);
constexpr char k_top_left_open = char(214);
constexpr char k_top_right_open = char(183);
constexpr char k_bottom_left_closed = char(200);
constexpr char k_bottom_right_closed = char(188);
constexpr char k_bottom_left_open = char(211);
constexpr char k_bottom_right_open = char(189);

// Box characters go out through DOS one at a time, so each shows in the
// colour its cell already has.
void put_box_char(Listen& l, int row, int col, char c) {
    machine::screen_goto_xy(l.machine, col, row);
    machine::console_write_char(l.machine, c);
}

void draw_edge(Listen& l, int row, int closed, char left, char right) {
    put_box_char(l, row, k_left_col, left);
    put_box_char(l, row, k_right_col, right);
    if (closed) {
        for (int col = k_left_col + 1; col < k_right_col; ++col) put_box_char(l, row, col, k_double_horizontal);
        return;
    }
    // The pairs fill columns 16 to 53, the last starting at 52. Column 54 is left over and gets a
    // double piece below, so the pattern ends as it began.
    for (int col = k_left_col + 1; col <= k_right_col - 3; col += 2) {
        put_box_char(l, row, col, k_double_horizontal);
        put_box_char(l, row, col + 1, k_single_horizontal);
    }
    put_box_char(l, row, k_right_col - 1, k_double_horizontal);
}

// The entries from e to the end of the list, e included, counted up to
// `most`: what the window's moves ask is only whether more than ten or
// twenty follow, and a long list need not be walked to its end at every key.
int entries_from(const SoundEntry* e, int most) {
    int count = 0;
    for (; e && count < most; e = e->next) ++count;
    return count;
}

// Stops on the last entry rather than running off to null; e itself must not be null.
SoundEntry* forward(SoundEntry* e, int steps) {
    for (int i = 0; i < steps && e->next; ++i) e = e->next;
    return e;
}

// The entry n rows down from top, or the last one when the list ends first;
// *row becomes the row it stands on.
SoundEntry* entry_on_row(SoundEntry* top, int n, int* row) {
    int count = 0;
    while (count < n && top->next) {
        top = top->next;
        ++count;
    }
    *row = count;
    return top;
}

// Text left-aligned in `width` columns (a longer text takes its own), then
// the end of the line; gives where the next field goes.
char* put_text_field(char* out, const char* text, int width) {
    int n = 0;
    for (; text[n] != 0; ++n) out[n] = text[n];
    for (; n < width; ++n) out[n] = ' ';
    out[n] = 0;
    return out + n;
}

// A number right-aligned in `width` columns, as %ld puts it.
char* put_number_field(char* out, long value, int width) {
    char digits[24];
    int count = 0;
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[count++] = '-';
    int n = 0;
    for (; n < width - count; ++n) out[n] = ' ';
    while (count > 0) out[n++] = digits[--count];
    out[n] = 0;
    return out + n;
}

}  // namespace

void draw_top_edge(Listen& l, int closed) {
    draw_edge(l, k_top_edge_row, closed, closed ? k_top_left_closed : k_top_left_open,
              closed ? k_top_right_closed : k_top_right_open);
}

void draw_bottom_edge(Listen& l, int closed) {
    draw_edge(l, k_bottom_edge_row, closed, closed ? k_bottom_left_closed : k_bottom_left_open,
              closed ? k_bottom_right_closed : k_bottom_right_open);
}

void draw_list_frame(Listen& l) {
    draw_top_edge(l, 1);
    draw_bottom_edge(l, 1);
    for (int row = k_first_list_row; row < k_first_list_row + k_list_rows; ++row) {
        put_box_char(l, row, k_left_col, k_double_vertical);
        put_box_char(l, row, k_right_col, k_double_vertical);
    }
    put_text(l, 17, 6, k_light_cyan, k_black, "FILE NAME       SIZE");
}

// The playing markers stand outside the frame and are not erased here.
void clear_list_rows(Listen& l) {
    for (int r = 0; r < k_list_rows; ++r)
        put_text(l, k_line_col, k_first_list_row + r, k_black, k_black, "                                       ");
}

void draw_window(Listen& l, SoundEntry* top) {
    if (!top) {
        l.error_shown = int16_t(show_status(l, k_code_no_files));
        return;
    }
    draw_top_edge(l, top->prev == nullptr);
    // The selected row is drawn highlighted in its turn, not drawn and then
    // drawn again: a scroll puts out one line fewer.
    int drawn = 0;
    SoundEntry* e = top;
    for (; e && drawn < k_list_rows; e = e->next, ++drawn) draw_entry_line(l, e, drawn, drawn == l.selected_row);
    draw_bottom_edge(l, e == nullptr);
    if (l.selected_row >= 0 && l.selected_row < drawn) return;
    if (drawn < k_list_rows && l.selected_row >= drawn) l.selected_row = int16_t(drawn - 1);
    highlight_row(l, top, l.selected_row);
}

void draw_entry_line(Listen& l, const SoundEntry* entry, int row, int highlighted) {
    // " %-12s  %7ld " and in the information view " %-12s  %7ld   %5u  "
    // and the channel type, put together field by field: a scroll draws
    // eleven of them, and a general formatter costs more than the rest of it.
    char line[80];
    char* at = put_text_field(line, " ", 0);
    at = put_text_field(at, entry->name, 12);
    at = put_text_field(at, "  ", 0);
    at = put_number_field(at, long(entry->size), 7);
    if (l.info_view) {
        at = put_text_field(at, "   ", 0);
        at = put_number_field(at, long(entry->rate), 5);
        at = put_text_field(at, "  ", 0);
        put_text_field(at, (entry->type_flags & driver::k_flag_stereo) ? "STEREO " : " MONO  ", 0);
    } else {
        put_text_field(at, " ", 0);
    }
    int screen_row = k_first_list_row + row;
    if (highlighted) {
        line[0] = '>';
        // put_text keeps the low three bits of the background: black on cyan.
        put_text(l, k_line_col, screen_row, k_black, k_light_cyan, line);
    } else {
        put_text(l, k_line_col, screen_row, k_cyan, k_black, line);
    }
    put_text(l, k_marker_col, screen_row, k_light_red, k_black, entry->playing ? "PLAYING->" : "         ");
}

void highlight_row(Listen& l, SoundEntry* top, int row) {
    int reached = 0;
    SoundEntry* e = entry_on_row(top, row, &reached);
    draw_entry_line(l, e, reached, 1);
    // The row actually reached is stored, not the one asked for: row 3 in a list of 3 entries
    // gives 2.
    l.selected_row = int16_t(reached);
}

void unhighlight_row(Listen& l, SoundEntry* top, int row) {
    int reached = 0;
    SoundEntry* e = entry_on_row(top, row, &reached);
    draw_entry_line(l, e, reached, 0);
}

void move_home(Listen& l) {
    SoundEntry* e = l.window_top;
    while (e->prev) e = e->prev;
    l.window_top = e;
    l.selected_row = 0;
    draw_window(l, l.window_top);
}

void move_end(Listen& l) {
    SoundEntry* e = l.window_top;
    while (e->next) e = e->next;
    for (int i = 0; i < k_list_rows - 1 && e->prev; ++i) e = e->prev;
    l.window_top = e;
    // In a list of fewer than ten entries this row does not exist, and draw_window lowers it to
    // the last one.
    l.selected_row = k_list_rows - 1;
    draw_window(l, l.window_top);
}

SoundEntry* move_up(Listen& l, SoundEntry* top, int row) {
    if (row != 0) {
        unhighlight_row(l, top, row);
        highlight_row(l, top, row - 1);
        return top;
    }
    // On row 0 the window scrolls by one entry and selected_row stays 0; at the head of the list
    // nothing is redrawn.
    if (!top->prev) return top;
    draw_window(l, top->prev);
    return top->prev;
}

SoundEntry* move_down(Listen& l, SoundEntry* top, int row) {
    if (row == k_list_rows - 1) {
        if (!top->next || entries_from(top, k_list_rows + 1) <= k_list_rows) return top;
        draw_window(l, top->next);
        return top->next;
    }
    unhighlight_row(l, top, row);
    highlight_row(l, top, row + 1);
    return top;
}

SoundEntry* page_up(Listen& l, SoundEntry* top) {
    SoundEntry* u = top;
    int steps = 0;
    // Near the head the page is cut short: with 4 entries above, the window moves 4 and the
    // selection keeps its row. With none above, the selection jumps to row 0.
    while (steps < k_list_rows && u->prev) {
        u = u->prev;
        ++steps;
    }
    if (steps == 0) l.selected_row = 0;
    draw_window(l, u);
    return u;
}

SoundEntry* page_down(Listen& l, SoundEntry* top) {
    int remaining = entries_from(top, 2 * k_list_rows);
    SoundEntry* u = top;
    if (remaining <= k_list_rows) l.selected_row = int16_t(remaining - 1);
    else if (remaining >= 2 * k_list_rows) u = forward(top, k_list_rows);
    else u = forward(top, remaining - k_list_rows);
    draw_window(l, u);
    return u;
}

}  // namespace listen
