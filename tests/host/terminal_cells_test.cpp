// The bytes a frame sends: only what changed, in the terminal's own strings.
#include "host/terminal/cells.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <term.h>

#include <string>
#include <vector>

namespace {

using host::ColourDepth;
using host::TerminalCells;

// The description of a terminal by its name, loaded as the screen loads it.
class Description {
public:
    explicit Description(const char* term) {
        int fd = open("/dev/null", O_WRONLY);
        int found = 0;
        loaded_ = setupterm(const_cast<char*>(term), fd, &found) == 0;
        close(fd);
    }
    ~Description() {
        if (loaded_) del_curterm(cur_term);
    }
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
    bool loaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

struct Put {
    int row, col;
    uint8_t ch, attr;
};

std::string frame(TerminalCells& cells, const std::vector<Put>& puts) {
    cells.begin_frame();
    for (const Put& p : puts) cells.put(p.row, p.col, p.ch, p.attr);
    return cells.frame();
}

const std::string k_reset = "\x1b(B\x1b[m";

TEST(TerminalCells, SendsOnlyWhatChanged) {
    Description d("xterm-256color");
    ASSERT_TRUE(d.loaded());
    TerminalCells cells;
    cells.set_up(ColourDepth::sixteen, 25, 80);

    // Light grey on black, then bright white: one colour string between them;
    // a gap of unknown cells is a move along the row.
    EXPECT_EQ(frame(cells, {{0, 0, 'A', 0x07}, {0, 1, 'B', 0x0F}, {0, 3, 0xC9, 0x0F}}),
              "\x1b[1;1H" + k_reset + "\x1b[37m\x1b[40mA\x1b[97mB\x1b[4G\xe2\x95\x94");
    EXPECT_EQ(frame(cells, {{0, 0, 'A', 0x07}, {0, 1, 'B', 0x0F}, {0, 3, 0xC9, 0x0F}}), "");

    // A known cell in the attributes already on is shorter written again
    // than moved over; a background change sends only the background.
    EXPECT_EQ(frame(cells, {{0, 1, 'b', 0x0F}, {0, 3, 'c', 0x1F}}), "\x1b[2Gb\x1b[4G\x1b[44mc");
    EXPECT_EQ(frame(cells, {{0, 2, ' ', 0x1F}}), "\x1b[3G ");
    EXPECT_EQ(frame(cells, {{0, 1, 'X', 0x1F}, {0, 3, 'Y', 0x1F}}), "\x1b[2GX Y");

    // After the last column the cursor waits to wrap: the next cell is moved to.
    EXPECT_EQ(frame(cells, {{5, 79, 'Z', 0x1F}, {6, 0, 'W', 0x1F}}), "\x1b[6;80HZ\x1b[7;1HW");

    // Somebody else wrote to the terminal: everything is sent again.
    cells.forget();
    EXPECT_EQ(frame(cells, {{6, 0, 'W', 0x1F}}), "\x1b[7;1H" + k_reset + "\x1b[97m\x1b[44mW");
    cells.begin_frame();
    cells.end_in_plain();
    EXPECT_EQ(cells.frame(), k_reset);
}

TEST(TerminalCells, AttributesFallBackAsTheTerminalAllows) {
    struct Case {
        const char* term;
        ColourDepth depth;
        std::vector<Put> puts;
        std::string bytes;
    };
    const Case cases[] = {
        // Eight colours: bright is bold, and bold turned off takes a reset.
        {"xterm", ColourDepth::eight, {{0, 0, 'a', 0x0F}, {0, 1, 'b', 0x07}},
         "\x1b[1;1H" + k_reset + "\x1b[1m\x1b[37m\x1b[40ma" + k_reset + "\x1b[37m\x1b[40mb"},
        // Blink where the terminal has it; on the Linux console's sixteen
        // colours it does not go with colours and is left out.
        {"xterm-256color", ColourDepth::sixteen, {{0, 0, 'a', 0x8E}}, "\x1b[1;1H" + k_reset + "\x1b[5m\x1b[93m\x1b[40ma"},
        {"linux-16color", ColourDepth::sixteen, {{0, 0, 'a', 0x8E}}, "\x1b[1;1H\x1b[m\x0f\x1b[33;1m\x1b[40;25ma"},
        // No colours: a background is reversed; the padding of slow lines dropped.
        {"vt100", ColourDepth::none, {{0, 0, 'a', 0x70}, {0, 1, 'b', 0x07}}, "\x1b[1;1H\x1b[m\x0f\x1b[7ma\x1b[m\x0f" "b"},
        // Writing the last cell would scroll this terminal: it is left out.
        {"cygwin", ColourDepth::eight, {{24, 79, 'a', 0x07}}, ""},
        {"cygwin", ColourDepth::eight, {{24, 78, 'a', 0x07}}, "\x1b[25;79H\x1b[0;10m\x1b[37m\x1b[40ma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        Description d(c.term);
        ASSERT_TRUE(d.loaded());
        TerminalCells cells;
        cells.set_up(c.depth, 25, 80);
        EXPECT_EQ(frame(cells, c.puts), c.bytes);
    }
}

// A row put at once sends what its changed cells put one by one send: over
// frames of rows that change in part (runs in one colour, other colours,
// characters beyond ASCII, cells as they were), on a terminal that scrolls
// at its last cell and one that does not.
TEST(TerminalCells, ARowAtOnceSendsWhatItsCellsDo) {
    for (const char* term : {"xterm-256color", "cygwin"}) {
        SCOPED_TRACE(term);
        Description d(term);
        ASSERT_TRUE(d.loaded());
        TerminalCells by_cell, by_row;
        by_cell.set_up(ColourDepth::sixteen, 25, 80);
        by_row.set_up(ColourDepth::sixteen, 25, 80);
        const uint8_t glyphs[] = {'a', 'b', ' ', 0xC4, 0xB3, 'z'};
        const uint8_t attrs[] = {0x07, 0x07, 0x07, 0x1F, 0x70};
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        std::vector<uint8_t> before(160), now(160);
        for (int f = 0; f < 200; ++f) {
            SCOPED_TRACE(f);
            int row = f % 3 == 0 ? 24 : int(next(25));
            int col = int(next(4));
            for (size_t i = 0; i < now.size(); i += 2) {
                if (f > 0 && next(3) == 0) continue;  // as it was
                if (f % 4 == 1 && next(8) != 0) continue;  // a few cells changed here and there, as in a scroll
                now[i] = glyphs[next(sizeof glyphs)];
                now[i + 1] = attrs[next(sizeof attrs)];
            }
            int count = 80 - col;
            bool known = f % 5 != 0;
            by_cell.begin_frame();
            for (int c = 0; c < count; ++c) {
                size_t i = size_t(c) * 2;
                if (known && before[i] == now[i] && before[i + 1] == now[i + 1]) continue;
                by_cell.put(row, col + c, now[i], now[i + 1]);
            }
            by_row.begin_frame();
            by_row.put_row(row, col, now.data(), known ? before.data() : nullptr, count);
            ASSERT_EQ(by_row.frame(), by_cell.frame());
            before = now;
        }
    }
}

// What the library formats, less the padding of slow lines ("$<5>").
std::string unpadded(const char* s) {
    std::string out = s;
    for (size_t at; (at = out.find("$<")) != std::string::npos;) {
        size_t end = out.find('>', at);
        if (end == std::string::npos) break;
        out.erase(at, end + 1 - at);
    }
    return out;
}

// Moves are put together without the library's formatter where the
// terminal's are plain decimal; each must still be exactly the library's, as
// must those of the terminals whose moves are formatted otherwise.
TEST(TerminalCells, MovesAreTheDescriptionsOwn) {
    const char* const terms[] = {
        "xterm-256color",  // decimal with %i, and a move along the row
        "vt100",           // padding, dropped
        "hp2645",          // the column first
        "bg1.25nv",        // %i ahead of the text
        "ims-ansi",        // numbers padded to two places
        "vt52",            // bytes, not digits
        "d410-dg",         // bytes, the column first
        "d412-unix",       // hexadecimal
    };
    for (const char* term : terms) {
        SCOPED_TRACE(term);
        Description d(term);
        ASSERT_TRUE(d.loaded());
        char* cup = tigetstr(const_cast<char*>("cup"));
        char* hpa = tigetstr(const_cast<char*>("hpa"));
        ASSERT_NE(cup, nullptr);
        ASSERT_NE(cup, reinterpret_cast<char*>(-1));
        bool has_hpa = hpa != nullptr && hpa != reinterpret_cast<char*>(-1);
        TerminalCells cells;
        cells.set_up(ColourDepth::none, 25, 80);
        // Twice: the second time from the pieces kept from the first.
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = 0; row < 25; ++row) {
                for (int col = 0; col < 80; ++col) {
                    // From an unknown place, and from the start of the row.
                    cells.forget();
                    cells.begin_frame();
                    cells.cursor(row, col);
                    std::string absolute = unpadded(tiparm(cup, row, col));
                    ASSERT_EQ(cells.frame(), absolute) << row << "," << col;
                    if (col == 0) continue;
                    cells.cursor(row, 0);
                    cells.begin_frame();
                    cells.cursor(row, col);
                    std::string along = has_hpa ? unpadded(tiparm(hpa, col)) : absolute;
                    ASSERT_EQ(cells.frame(), along.size() < absolute.size() ? along : absolute) << row << "," << col;
                }
            }
        }
        // A terminal of another size: the pieces are made again for it.
        cells.set_up(ColourDepth::none, 50, 132);
        const int places[][2] = {{49, 131}, {30, 100}, {49, 131}};
        for (const auto& at : places) {
            cells.forget();
            cells.begin_frame();
            cells.cursor(at[0], at[1]);
            EXPECT_EQ(cells.frame(), unpadded(tiparm(cup, at[0], at[1])));
        }
    }
}

}  // namespace
