#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listen_machine.h"

namespace {

using namespace listen;

using listen_test::ListenMachine;

enum class Key { home, end, up, down, pgup, pgdn };

const char* key_name(Key k) {
    switch (k) {
    case Key::home: return "Home";
    case Key::end: return "End";
    case Key::up: return "Up";
    case Key::down: return "Down";
    case Key::pgup: return "PgUp";
    case Key::pgdn: return "PgDn";
    }
    return "?";
}

// As the key dispatcher calls the moves.
void press(Listen& l, Key k) {
    // The row and page moves return the new window top and leave storing it to the caller, so a
    // dropped assignment here would keep the old window. Home and End take only the record and
    // have to set the top in it themselves.
    switch (k) {
    case Key::home: move_home(l); break;
    case Key::end: move_end(l); break;
    case Key::up: l.window_top = move_up(l, l.window_top, l.selected_row); break;
    case Key::down: l.window_top = move_down(l, l.window_top, l.selected_row); break;
    case Key::pgup: l.window_top = page_up(l, l.window_top); break;
    case Key::pgdn: l.window_top = page_down(l, l.window_top); break;
    }
}

// The cells between the corners, columns 16 to 54. open_edge has to come to the same 39: 19 pairs
// and one closing bar.
const std::string k_closed_edge(39, char(205));
std::string open_edge() {
    std::string s;
    for (int i = 0; i < 19; ++i) s += {char(205), char(196)};
    return s + char(205);
}

// Both edges, corners included, as the screen shows them.
std::string edge_on_screen(const ListenMachine& b, int row) { return b.text(row, 15, 41); }
// Gives 41 cells, the width edge_on_screen reads, so a wrong corner, bar or length fails in one
// comparison. An open edge differs from a closed one in its corners too.
std::string edge(bool top, bool open) {
    char left = top ? char(open ? 214 : 201) : char(open ? 211 : 200);
    char right = top ? char(open ? 183 : 187) : char(open ? 189 : 188);
    return left + (open ? open_edge() : k_closed_edge) + right;
}

// What a step draws: nothing at all, only the two entry lines that the
// highlight leaves and reaches, or the whole window with both edges.
enum class Redraw { nothing, lines, window };
constexpr Redraw N = Redraw::nothing;
constexpr Redraw L = Redraw::lines;
constexpr Redraw W = Redraw::window;

// The state expected after one key. The key acts on what the previous step left, so changing one
// row of a walk changes the ground for the rows after it.
struct Step {
    Key key;
    int top;          // index of window_top afterwards
    int row;          // selected_row afterwards
    // An edge is open when entries lie beyond it: the top edge when top is above 0, the bottom
    // edge when top + 10 is less than the number of entries. With 25 entries and top 14, 24 is
    // less than 25, so both are open.
    bool top_open;
    bool bottom_open;
    Redraw redraw;
};

struct Walk {
    int entries;
    int start_top, start_row;
    std::vector<Step> steps;
};

// The top stops at the number of entries less ten, or at 0 for short lists. With 25 entries that
// limit is 15, so PgDn from 10 lands on 15 and not on 20.
const Walk k_walks[] = {
    // Three entries: both edges closed; End and PgDn go to the last row; Up
    // at the top draws nothing; Down on the last entry redraws it.
    {3, 0, 0,
     {{Key::up, 0, 0, false, false, N},
      {Key::end, 0, 2, false, false, W},
      {Key::down, 0, 2, false, false, L},
      {Key::home, 0, 0, false, false, W},
      {Key::pgdn, 0, 2, false, false, W},
      {Key::up, 0, 1, false, false, L},
      {Key::pgup, 0, 0, false, false, W}}},
    // Ten entries: PgDn only moves the highlight; Down at row 9 does nothing.
    {10, 0, 0,
     {{Key::pgdn, 0, 9, false, false, W},
      {Key::down, 0, 9, false, false, N},
      {Key::end, 0, 9, false, false, W},
      {Key::pgup, 0, 0, false, false, W}}},
    // Eleven entries: PgDn moves the window by one and keeps the row; Down
    // at row 9 scrolls once, then does nothing.
    {11, 0, 4,
     {{Key::pgdn, 1, 4, true, false, W},
      {Key::home, 0, 0, false, true, W},
      {Key::end, 1, 9, true, false, W},
      {Key::home, 0, 0, false, true, W},
      {Key::pgdn, 1, 0, true, false, W},
      {Key::up, 0, 0, false, true, W},
      {Key::down, 0, 1, false, true, L}}},
    {11, 0, 9,
     {{Key::down, 1, 9, true, false, W},
      {Key::down, 1, 9, true, false, N},
      {Key::up, 1, 8, true, false, L}}},
    // Twenty-five entries: PgDn by 10, then 5, then only the highlight; PgUp
    // back by 10, then 5 keeping the row, then to row 0.
    {25, 0, 3,
     {{Key::pgdn, 10, 3, true, true, W},
      {Key::pgdn, 15, 3, true, false, W},
      {Key::pgdn, 15, 9, true, false, W},
      {Key::pgup, 5, 9, true, true, W},
      {Key::pgup, 0, 9, false, true, W},
      {Key::pgup, 0, 0, false, true, W},
      {Key::end, 15, 9, true, false, W},
      {Key::down, 15, 9, true, false, N},
      {Key::home, 0, 0, false, true, W},
      {Key::up, 0, 0, false, true, N}}},
    {25, 15, 0,
     {{Key::up, 14, 0, true, true, W},
      {Key::pgup, 4, 0, true, true, W}}},
};

TEST(ListWindow, NavigationTable) {
    for (const Walk& w : k_walks) {
        ListenMachine b;
        SoundEntry* head = b.numbered(w.entries);
        draw_list_frame(b.l);
        b.l.window_top = ListenMachine::nth(head, w.start_top);
        b.l.selected_row = int16_t(w.start_row);
        draw_window(b.l, b.l.window_top);
        for (size_t i = 0; i < w.steps.size(); ++i) {
            const Step& s = w.steps[i];
            SCOPED_TRACE(std::to_string(w.entries) + " entries, step " + std::to_string(i) + " " +
                         key_name(s.key));
            // Marks on both edges and in every row's marker field show what
            // the step draws again.
            b.machine.screen().set_cell(7, 15, '#', 0x07);
            b.machine.screen().set_cell(18, 15, '#', 0x07);
            for (int r = 0; r < 10; ++r) b.machine.screen().set_cell(8 + r, 4, '#', 0x07);
            int row_before = b.l.selected_row;
            uint64_t changes = b.machine.screen().change_count();
            press(b.l, s.key);
            EXPECT_EQ(ListenMachine::index_of(head, b.l.window_top), s.top);
            EXPECT_EQ(b.l.selected_row, s.row);
            if (s.redraw == Redraw::nothing) {
                EXPECT_EQ(b.machine.screen().change_count(), changes);
                continue;
            }
            int shown = w.entries - s.top < 10 ? w.entries - s.top : 10;
            for (int r = 0; r < 10; ++r) {
                bool drawn = s.redraw == Redraw::window ? r < shown : r == row_before || r == s.row;
                EXPECT_EQ(b.text(8 + r, 4, 1), drawn ? " " : "#") << "row " << r;
            }
            if (s.redraw == Redraw::lines) {
                EXPECT_EQ(b.text(7, 15, 1), "#");
                EXPECT_EQ(b.text(18, 15, 1), "#");
            } else {
                EXPECT_EQ(edge_on_screen(b, 7), edge(true, s.top_open));
                EXPECT_EQ(edge_on_screen(b, 18), edge(false, s.bottom_open));
            }
            // Exactly one row is highlighted, and it shows the entry the
            // play command takes.
            for (int r = 0; r < 10; ++r) {
                bool highlighted = r == s.row;
                if (r >= shown) {
                    EXPECT_EQ(b.text(8 + r, 16, 39), std::string(39, ' ')) << "row " << r;
                    continue;
                }
                EXPECT_EQ(b.text(8 + r, 16, 1), highlighted ? ">" : " ") << "row " << r;
                EXPECT_EQ(b.attr(8 + r, 17), highlighted ? 0x30 : 0x03) << "row " << r;
                EXPECT_EQ(b.text(8 + r, 17, 7), ListenMachine::nth(head, s.top + r)->name) << "row " << r;
            }
        }
    }
}

TEST(ListWindow, FrameAndSidesKeepTheCellColour) {
    ListenMachine b;
    draw_list_frame(b.l);
    EXPECT_EQ(edge_on_screen(b, 7), edge(true, false));
    EXPECT_EQ(edge_on_screen(b, 18), edge(false, false));
    for (int row = 8; row <= 17; ++row) {
        EXPECT_EQ(b.machine.screen().char_at(row, 15), 186);
        EXPECT_EQ(b.machine.screen().char_at(row, 55), 186);
    }
    EXPECT_TRUE(b.attrs(7, 15, 41, 0x07));
    EXPECT_TRUE(b.attrs(18, 15, 41, 0x07));
    EXPECT_EQ(b.text(6, 17, 20), "FILE NAME       SIZE");
    EXPECT_TRUE(b.attrs(6, 17, 20, 0x0B));
}

// Each edge shows in the colours its cells had, whatever they are, and
// leaves the cursor after column 54, as writing it a character at a time
// from the corners in leaves it.
TEST(ListWindow, EdgesKeepEveryCellsColourAndLeaveTheCursorAfterColumn54) {
    const struct {
        bool top, open;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.top ? "top" : "bottom") + (c.open ? " open" : " closed"));
        ListenMachine b;
        int row = c.top ? 7 : 18;
        for (int col = 14; col <= 56; ++col) b.machine.screen().set_cell(row, col, 'x', uint8_t(col * 5 & 0x7F));
        if (c.top) draw_top_edge(b.l, c.open ? 0 : 1);
        else draw_bottom_edge(b.l, c.open ? 0 : 1);
        EXPECT_EQ(b.text(row, 14, 43), "x" + edge(c.top, c.open) + "x");
        for (int col = 14; col <= 56; ++col) EXPECT_EQ(b.attr(row, col), uint8_t(col * 5 & 0x7F)) << col;
        EXPECT_EQ(b.machine.screen().cursor_row(), row);
        EXPECT_EQ(b.machine.screen().cursor_col(), 55);
    }
}

TEST(ListWindow, EntryLinesCellByCell) {
    struct Case {
        int info_view;
        int32_t size;
        uint16_t rate;
        uint8_t flags;
        bool highlighted, playing;
        std::string line;
    } cases[] = {
        {0, 1234, 0, 0, false, false, " SONG.QV1         1234 "},
        {0, 1234, 0, 0, true, true, ">SONG.QV1         1234 "},
        {0, 10000000, 0, 0, false, false, " SONG.QV1      10000000 "},
        {1, 52000, 22050, 0x08, false, false, " SONG.QV1        52000   22050  STEREO "},
        {1, 52000, 8000, 0x02, true, false, ">SONG.QV1        52000    8000   MONO  "},
        {1, 10000000, 44100, 0x0A, false, true, " SONG.QV1      10000000   44100  STEREO "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ListenMachine b;
        SoundEntry* e = b.catalogue({"SONG.QV1"}, {c.size});
        e->rate = c.rate;
        e->type_flags = c.flags;
        e->playing = c.playing;
        b.l.info_view = int16_t(c.info_view);
        b.machine.screen().set_cell(10, 16 + int(c.line.size()), 'x', 0x07);
        b.machine.screen().set_cell(10, 4, 'x', 0x07);
        draw_entry_line(b.l, e, 2, c.highlighted);
        EXPECT_EQ(b.text(10, 16, int(c.line.size())), c.line);
        EXPECT_TRUE(b.attrs(10, 16, int(c.line.size()), c.highlighted ? 0x30 : 0x03));
        EXPECT_EQ(b.text(10, 16 + int(c.line.size()), 1), "x");  // nothing beyond the line
        EXPECT_EQ(b.text(10, 4, 9), c.playing ? "PLAYING->" : "         ");
        EXPECT_TRUE(b.attrs(10, 4, 9, 0x0C));
    }
}

// The fields at their widths' ends: a name that fills its twelve columns, a
// size of one digit and the largest a catalogue can hold, a rate of one digit.
TEST(ListWindow, EntryLineFieldsAtTheirLimits) {
    struct Case {
        const char* name;
        int32_t size;
        uint16_t rate;
        int info_view;
        std::string line;
    } cases[] = {
        {"ABCDEFGH.QV1", 0, 0, 0, " ABCDEFGH.QV1        0 "},
        {"A.QV1", 2147483647, 0, 0, " A.QV1         2147483647 "},
        {"ABCDEFGH.QV1", 7, 1, 1, " ABCDEFGH.QV1        7       1   MONO  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ListenMachine b;
        SoundEntry* e = b.catalogue({c.name}, {c.size});
        e->rate = c.rate;
        b.l.info_view = int16_t(c.info_view);
        b.machine.screen().set_cell(8, 16 + int(c.line.size()), 'x', 0x07);
        draw_entry_line(b.l, e, 0, 0);
        EXPECT_EQ(b.text(8, 16, int(c.line.size()) + 1), c.line + "x");
    }
}

TEST(ListWindow, DrawWindowWithNoEntryShowsNoFilesAndLeavesTheBox) {
    ListenMachine b;
    SoundEntry* head = b.numbered(12);
    draw_list_frame(b.l);
    b.l.window_top = head;
    draw_window(b.l, head);
    // Twelve entries fill all ten rows and open the bottom edge, so the copy taken here holds text
    // in every place that the message could damage.
    std::vector<std::string> before;
    for (int row = 7; row <= 18; ++row) before.push_back(b.text(row, 15, 41));
    draw_window(b.l, nullptr);
    EXPECT_EQ(b.l.error_shown, 2);
    EXPECT_EQ(b.text(12, 24, 22), "   No Quavox files    ");
    EXPECT_EQ(b.text(13, 24, 22), "in specified directory");
    for (int row = 7; row <= 18; ++row) {
        if (row == 12 || row == 13) continue;
        EXPECT_EQ(b.text(row, 15, 41), before[size_t(row - 7)]) << "row " << row;
    }
}

TEST(ListWindow, SelectionSurvivesAndIsClampedToAShorterList) {
    ListenMachine b;
    // Row 7 does not exist in a list of five, so drawing must pull it back to row 4, which is
    // screen row 12.
    b.l.selected_row = 7;
    SoundEntry* head = b.numbered(5);
    draw_window(b.l, head);
    EXPECT_EQ(b.l.selected_row, 4);
    EXPECT_EQ(b.text(12, 16, 1), ">");
}

TEST(ListWindow, ClearRowsBlanksTheLinesButNotTheMarkers) {
    ListenMachine b;
    SoundEntry* head = b.numbered(3);
    // The flag on the entry alone makes draw_window show the marker. No sound has to be started.
    head->playing = 1;
    draw_window(b.l, head);
    clear_list_rows(b.l);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(b.text(8 + r, 16, 39), std::string(39, ' '));
        EXPECT_TRUE(b.attrs(8 + r, 16, 39, 0x00));
    }
    EXPECT_EQ(b.text(8, 4, 9), "PLAYING->");
}

}  // namespace
