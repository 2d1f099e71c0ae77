#include "host/terminal/cells.h"

#include <term.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/terminal/cp437.h"

namespace host {

namespace {

// Gaps this short between changed cells on a row are written over with what
// they already show when that is shorter than a move.
constexpr int k_longest_fill = 6;
constexpr size_t k_shortest_move = 3;
// The terminfo bits of attributes that cannot be combined with colours.
constexpr int k_ncv_blink = 8;
constexpr int k_ncv_bold = 32;

// A terminal string as it goes out: its padding ("$<5>"), which only slow
// serial lines needed, is dropped.
std::string without_padding(const char* s) {
    std::string out;
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end && *end != '>') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

const char* string_cap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

}  // namespace

std::string terminal_string(const char* name) { return without_padding(string_cap(name)); }

namespace {

std::string formatted(const char* cap, int a) { return cap ? without_padding(tiparm(cap, a)) : std::string(); }
std::string formatted(const char* cap, int a, int b) { return cap ? without_padding(tiparm(cap, a, b)) : std::string(); }

// DOS numbers its colours blue = 1, red = 4; the ANSI order (setaf) the
// other way round. The older setf takes the DOS order as it is.
int ansi_colour(int dos) {
    int low = dos & 7;
    return ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2) | (dos & 8);
}

std::string colour_string(const char* ansi_cap, const char* dos_cap, int dos) {
    if (ansi_cap) return formatted(ansi_cap, ansi_colour(dos));
    return formatted(dos_cap, dos);
}

// Probes far from any real screen, so that their digits cannot be mistaken
// for the string's own.
constexpr int k_probe[2] = {101, 202};

struct DigitRun {
    size_t at = 0, size = 0;
    int value = 0;
};

std::vector<DigitRun> digit_runs(const std::string& s) {
    std::vector<DigitRun> runs;
    for (size_t i = 0; i < s.size();) {
        if (s[i] < '0' || s[i] > '9') {
            ++i;
            continue;
        }
        DigitRun r;
        r.at = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - r.at < 6) r.value = r.value * 10 + (s[i++] - '0');
        r.size = i - r.at;
        runs.push_back(r);
    }
    return runs;
}

// n's digits (and sign) put at `to`; gives where they end.
char* put_decimal(char* to, int n) {
    char digits[12];
    int at = sizeof digits;
    unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        digits[--at] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) digits[--at] = '-';
    while (at < int(sizeof digits)) *to++ = digits[at++];
    return to;
}

char* put_piece_text(char* to, const std::string& text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

size_t decimal_size(int n) {
    size_t size = n < 0 ? 2 : 1;
    for (unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n); u >= 10; u /= 10) ++size;
    return size;
}

std::string formatted_with(const char* cap, int count, int a, int b) {
    return count == 1 ? formatted(cap, a) : formatted(cap, a, b);
}

}  // namespace

// The string formatted once with probe numbers shows where they go: each
// must appear exactly once, as itself or one more (%i), among text of its
// own. The pieces are then checked against the library at the corners of the
// screen; any other form (%c, padding to two digits, conditions on the
// numbers) is left to the library.
void TerminalCells::Decimal::learn(const char* cap, int count, int last_a, int last_b) {
    usable = false;
    params = count;
    if (cap == nullptr) return;
    std::string probe = formatted_with(cap, count, k_probe[0], k_probe[1]);
    const DigitRun* found[2] = {nullptr, nullptr};
    std::vector<DigitRun> runs = digit_runs(probe);
    for (const DigitRun& r : runs) {
        for (int p = 0; p < count; ++p) {
            int over = r.value - k_probe[p];
            if (over < 0 || over > 1) continue;
            if (found[p]) return;
            found[p] = &r;
            add[p] = over;
        }
    }
    for (int p = 0; p < count; ++p)
        if (!found[p]) return;
    first = count == 2 && found[1]->at < found[0]->at ? 1 : 0;
    const DigitRun& one = *found[first];
    text[0] = probe.substr(0, one.at);
    if (count == 2) {
        const DigitRun& two = *found[1 - first];
        text[1] = probe.substr(one.at + one.size, two.at - one.at - one.size);
        text[2] = probe.substr(two.at + two.size);
    } else {
        text[1].clear();
        text[2] = probe.substr(one.at + one.size);
    }
    usable = text[0].size() + text[1].size() + text[2].size() <= k_longest_text;
    if (!usable) return;
    int last[2] = {last_a, last_b};
    pieces[0].assign(size_t(std::max(last[first] + 1, 0)), Piece{});
    pieces[1].assign(count == 2 ? size_t(std::max(last[1 - first] + 1, 0)) : 0, Piece{});
    const int checks[][2] = {{0, 0}, {last_a, last_b}};
    for (const auto& c : checks) {
        std::string mine;
        append(mine, c[0], c[1]);
        if (mine != formatted_with(cap, count, c[0], c[1])) {
            usable = false;
            return;
        }
    }
}

size_t TerminalCells::Decimal::size(int a, int b) const {
    size_t n = text[0].size() + decimal_size(a + add[0]) + text[2].size();
    if (params == 2) n += text[1].size() + decimal_size(b + add[1]);
    return n;
}

// Put together in place: a scroll makes a move or two on every row.
void TerminalCells::Decimal::append(std::string& out, int a, int b) const {
    int values[2] = {a + add[0], b + add[1]};
    char bytes[k_longest_text + 24];  // and two numbers of at most 11 characters
    char* to = put_piece_text(bytes, text[0]);
    to = put_decimal(to, values[first]);
    if (params == 2) {
        to = put_piece_text(to, text[1]);
        to = put_decimal(to, values[1 - first]);
    }
    to = put_piece_text(to, text[2]);
    out.append(bytes, size_t(to - bytes));
}

const TerminalCells::Decimal::Piece* TerminalCells::Decimal::piece(int which, int value) {
    std::vector<Piece>& kept = pieces[which];
    if (value < 0 || size_t(value) >= kept.size()) return nullptr;
    Piece& p = kept[size_t(value)];
    if (p.size == 0) {
        int param = which == 0 ? first : 1 - first;
        static const std::string nothing;
        const std::string& before = which == 0 ? text[0] : nothing;
        const std::string& after = which == 0 && params == 2 ? text[1] : text[2];
        if (before.size() + after.size() + 11 > sizeof p.bytes) return nullptr;
        char* to = put_piece_text(p.bytes, before);
        to = put_decimal(to, value + add[param]);
        to = put_piece_text(to, after);
        p.size = uint8_t(to - p.bytes);
    }
    return &p;
}

// Both pieces copied whole (a fixed size, no call), then appended at once.
void TerminalCells::Decimal::put(std::string& out, int a, int b) {
    int values[2] = {a, b};
    static const Piece none{};
    const Piece* one = piece(0, values[first]);
    const Piece* two = params == 2 ? piece(1, values[1 - first]) : &none;
    if (!one || !two) {
        append(out, a, b);
        return;
    }
    char bytes[2 * sizeof(Piece::bytes)];
    std::memcpy(bytes, one->bytes, sizeof one->bytes);
    std::memcpy(bytes + one->size, two->bytes, sizeof two->bytes);
    out.append(bytes, size_t(one->size) + two->size);
}

void TerminalCells::set_up(ColourDepth depth, int height, int width) {
    depth_ = depth;
    lines_ = height;
    columns_ = width;
    sgr0_ = terminal_string("sgr0");
    bold_ = terminal_string("bold");
    blink_ = terminal_string("blink");
    reverse_ = terminal_string("rev");
    const char* cup = string_cap("cup");
    cup_ = cup ? cup : "";
    const char* hpa = string_cap("hpa");
    hpa_ = hpa ? hpa : "";
    cup_decimal_.learn(cup, 2, height - 1, width - 1);
    hpa_decimal_.learn(hpa, 1, width - 1, 0);
    corner_scrolls_ = tigetflag(const_cast<char*>("am")) == 1 && tigetflag(const_cast<char*>("xenl")) != 1;
    corner_ = corner_scrolls_ && height > 0 && width > 0 ? index(height - 1, width - 1) : SIZE_MAX;
    int ncv = tigetnum(const_cast<char*>("ncv"));
    no_colour_video_ = depth == ColourDepth::none || ncv < 0 ? 0 : ncv;
    setaf_ = string_cap("setaf");
    setf_ = string_cap("setf");
    setab_ = string_cap("setab");
    setb_ = string_cap("setb");
    colours_ = depth == ColourDepth::sixteen ? 16 : depth == ColourDepth::eight ? 8 : 0;
    colours_made_ = 0;
    for (Move& m : moves_) m.key = -1;
    // Nothing on the terminal known yet, as after forget().
    shown_.assign(size_t(height > 0 ? height : 0) * size_t(width > 0 ? width : 0), 0);
    row_ = col_ = -1;
    pen_known_ = false;
}

const std::string& TerminalCells::colour(bool background, int c) {
    uint32_t bit = 1u << (background ? 16 + c : c);
    std::string& s = background ? bg_[size_t(c)] : fg_[size_t(c)];
    if ((colours_made_ & bit) == 0) {
        colours_made_ |= bit;
        s = c < colours_ ? colour_string(background ? setab_ : setaf_, background ? setb_ : setf_, c) : std::string();
    }
    return s;
}

const TerminalCells::Glyph& TerminalCells::glyph(uint8_t ch) {
    Glyph& g = glyphs_[ch];
    if (g.size == 0) {
        std::string bytes;
        append_utf8(bytes, cp437_to_unicode(ch));
        g.size = uint8_t(std::min(bytes.size(), sizeof g.bytes));
        bytes.copy(g.bytes, g.size);
    }
    return g;
}

TerminalCells::Move& TerminalCells::move_slot(int key) { return moves_[size_t((key * 31 + (key >> 12)) & 63)]; }

void TerminalCells::forget() {
    for (uint32_t& c : shown_) c = 0;
    row_ = col_ = -1;
    pen_known_ = false;
}

TerminalCells::Look TerminalCells::look_of(uint8_t attr) const {
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    Look l;
    l.blink = (attr & 0x80) != 0 && !blink_.empty() && (no_colour_video_ & k_ncv_blink) == 0;
    switch (depth_) {
    case ColourDepth::sixteen:
        l.fg = int8_t(fg);
        l.bg = int8_t(bg);
        break;
    case ColourDepth::eight:
        l.fg = int8_t(fg & 7);
        l.bg = int8_t(bg);
        l.bold = (fg & 8) != 0 && !bold_.empty() && (no_colour_video_ & k_ncv_bold) == 0;
        break;
    case ColourDepth::none:
        // No colours: what stands on a background is the highlight.
        l.reverse = bg != 0 && !reverse_.empty();
        l.bold = (fg & 8) != 0 && !bold_.empty();
        break;
    }
    return l;
}

// Only what differs: an attribute turned off takes a reset and all again.
void TerminalCells::switch_to(uint8_t attr) {
    if (pen_known_ && pen_ == attr) return;
    Look want = look_of(attr);
    if (!pen_known_ || (look_.bold && !want.bold) || (look_.blink && !want.blink) ||
        (look_.reverse && !want.reverse)) {
        out_ += sgr0_;
        look_ = Look{};
    }
    if (want.bold && !look_.bold) out_ += bold_;
    if (want.blink && !look_.blink) out_ += blink_;
    if (want.reverse && !look_.reverse) out_ += reverse_;
    if (want.fg >= 0 && want.fg != look_.fg) out_ += colour(false, want.fg);
    if (want.bg >= 0 && want.bg != look_.bg) out_ += colour(true, want.bg);
    look_ = want;
    pen_ = attr;
    pen_known_ = true;
}

// Along the row (hpa) is a move of its own, used where shorter than the
// absolute one.
void TerminalCells::append_move(int row, int col) {
    bool along = row == row_ && !hpa_.empty();
    if (!cup_decimal_.usable || (along && !hpa_decimal_.usable)) {
        out_ += cached_move(row, col, along);
        return;
    }
    if (along && hpa_decimal_.size(col, 0) < cup_decimal_.size(row, col)) {
        hpa_decimal_.put(out_, col, 0);
        return;
    }
    cup_decimal_.put(out_, row, col);
}

// For a terminal whose moves are not plain decimal. A move along the row is
// kept by its column alone, as the same bytes on every row; where the
// absolute move is no longer, that is kept instead, empty, so that the row
// is not lost.
const std::string& TerminalCells::cached_move(int row, int col, bool along) {
    if (along) {
        Move& m = move_slot(col);
        if (m.key != col) {
            std::string across = formatted(hpa_.c_str(), col);
            bool shorter = across.size() < formatted(cup_.empty() ? nullptr : cup_.c_str(), row, col).size();
            m.key = col;
            m.bytes = shorter ? across : std::string();
        }
        if (!m.bytes.empty()) return m.bytes;
    }
    int key = (row + 1) << 12 | col;
    Move& m = move_slot(key);
    if (m.key != key) {
        m.key = key;
        m.bytes = formatted(cup_.empty() ? nullptr : cup_.c_str(), row, col);
    }
    return m.bytes;
}

// The bytes that write the cells from the cursor up to col again as they
// are, when all are known and in the attributes already on; else none.
size_t TerminalCells::fill_bytes(int col) {
    if (!pen_known_) return k_no_fill;
    size_t bytes = 0;
    for (int c = col_; c < col; ++c) {
        uint32_t s = shown_[index(row_, c)];
        if ((s & k_known) == 0 || uint8_t(s >> 8) != pen_) return k_no_fill;
        bytes += glyph(uint8_t(s)).size;
    }
    return bytes;
}

void TerminalCells::fill_to(int col) {
    for (int c = col_; c < col; ++c) {
        const Glyph& g = glyph(uint8_t(shown_[index(row_, c)]));
        out_.append(g.bytes, g.size);
    }
    col_ = col;
}

// A short gap is written over again where that is shorter than the move.
void TerminalCells::move_to(int row, int col) {
    bool gap = row == row_ && col > col_ && col_ >= 0 && col - col_ <= k_longest_fill;
    size_t fill = gap ? fill_bytes(col) : k_no_fill;
    // No move is shorter than three bytes: a gap that takes fewer is filled
    // without making the move.
    if (fill < k_shortest_move) {
        fill_to(col);
        return;
    }
    size_t start = out_.size();
    append_move(row, col);
    if (fill < out_.size() - start) {
        out_.resize(start);
        fill_to(col);
        return;
    }
    row_ = row;
    col_ = col;
}

void TerminalCells::put_elsewhere(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 0 || col < 0 || row >= lines_ || col >= columns_) return;
    uint32_t value = k_known | uint32_t(attr) << 8 | ch;
    uint32_t& shown = shown_[index(row, col)];
    if (shown == value) return;
    shown = value;
    // There the terminal would scroll: the one cell left unwritten.
    if (corner_scrolls_ && row == lines_ - 1 && col == columns_ - 1) return;
    if (row != row_ || col != col_) move_to(row, col);
    if (!pen_known_ || pen_ != attr) switch_to(attr);
    if (ch >= 0x20 && ch < 0x7F) {
        out_ += char(ch);
    } else {
        const Glyph& g = glyph(ch);
        out_.append(g.bytes, g.size);
    }
    // After the last column the cursor waits to wrap, or has: unknown.
    if (++col_ == columns_) row_ = col_ = -1;
}

namespace {

// The first cell from `from` on that differs from the last frame's; count
// when none does. Four cells are compared at a time, and where they differ
// the first that does is read from the lowest differing bit: a scroll
// changes a few cells of a row, and the rest of its 80 are passed over.
int first_changed_cell(const uint8_t* cells, const uint8_t* before, int from, int count) {
    int i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= count; i += 4) {
            uint64_t now, was;
            std::memcpy(&now, cells + size_t(i) * 2, sizeof now);
            std::memcpy(&was, before + size_t(i) * 2, sizeof was);
            if (now != was) return i + std::countr_zero(now ^ was) / 16;
        }
    }
    for (; i < count; ++i) {
        size_t at = size_t(i) * 2;
        if (cells[at] != before[at] || cells[at + 1] != before[at + 1]) return i;
    }
    return count;
}

}  // namespace

void TerminalCells::put_row(int row, int col, const uint8_t* cells, const uint8_t* before, int count) {
    for (int i = 0; i < count; ++i) {
        if (before) {
            i = first_changed_cell(cells, before, i, count);
            if (i == count) return;
        }
        size_t at = size_t(i) * 2;
        uint8_t ch = cells[at], attr = cells[at + 1];
        int n = put_run(row, col + i, cells + at, before ? before + at : nullptr, count - i);
        if (n > 0) {
            i += n - 1;
        } else {
            put_elsewhere(row, col + i, ch, attr);
        }
    }
}

// The cells from the cursor on that need neither a move nor an attribute
// switch, written in one go; how many (0: the first needs more).
int TerminalCells::put_run(int row, int col, const uint8_t* cells, const uint8_t* before, int count) {
    if (row != row_ || col != col_ || col < 0 || !pen_known_) return 0;
    uint8_t pen = pen_;
    size_t first = index(row, col);
    uint32_t* shown = shown_.data() + first;
    int room = std::min(count, columns_ - col);
    int n = 0;
    for (; n < room; ++n) {
        size_t at = size_t(n) * 2;
        uint8_t ch = cells[at];
        if (cells[at + 1] != pen || ch < 0x20 || ch >= 0x7F) break;
        if (before && before[at] == ch && before[at + 1] == pen) break;
        uint32_t value = k_known | uint32_t(pen) << 8 | ch;
        if (shown[n] == value || first + size_t(n) == corner_) break;
        shown[n] = value;
    }
    if (n == 0) return 0;
    size_t start = out_.size();
    out_.resize(start + size_t(n));
    char* bytes = out_.data() + start;
    for (int k = 0; k < n; ++k) bytes[k] = char(cells[size_t(k) * 2]);
    // After the last column the cursor waits to wrap, or has: unknown.
    col_ = col + n;
    if (col_ == columns_) row_ = col_ = -1;
    return n;
}

void TerminalCells::cursor(int row, int col) {
    if (row < 0 || col < 0 || row >= lines_ || col >= columns_) return;
    if (row != row_ || col != col_) move_to(row, col);
}

void TerminalCells::end_in_plain() {
    if (pen_known_ && look_.fg < 0 && look_.bg < 0 && !look_.bold && !look_.blink && !look_.reverse) return;
    out_ += sgr0_;
    look_ = Look{};
    pen_known_ = false;
}

}  // namespace host
