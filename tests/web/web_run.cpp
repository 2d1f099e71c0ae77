/*
 * Runs web bundles by starting the Node runner as a child process and turning the lines it prints
 * into a WebResult. run_bundle hands over the steps as a script file, waits, and gives the output
 * to parse_output; read_as_drawn sends a host screen through the same runner and parser, so both
 * sides of a comparison are read alike. Cells travel as four characters each, written with to_hex
 * and read back by parse_cell. NeedsWebBuild looks for the bundles, the glyph table and Node
 * before a test body runs.
 */
#include "web_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "support/temp_folder.h"

namespace webtest {

namespace fs = std::filesystem;

namespace {

const fs::path k_site = QUAVOX_WEB_DIR;
const fs::path k_material = QUAVOX_WEB_TESTS_DIR;
const fs::path k_runner = fs::path(QUAVOX_SOURCE_DIR) / "web" / "tests" / "run-bundle.mjs";

// Two digits make a byte, so "4142" gives "AB"; an odd last digit is left out.
std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Fills from the last digit back, so to_hex(10, 2) is "0a"; digits beyond the width are cut off,
// and -1 comes out as "ff".
std::string to_hex(int value, int digits) {
    static const char k_digits[] = "0123456789abcdef";
    std::string out(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[size_t(i)] = k_digits[value & 15];
    return out;
}

Cell parse_cell(const std::string& text) {
    // The mark for an unread cell is tested first, since std::stoi throws on dashes. Otherwise
    // "411f" is character 0x41, foreground 1, background 15.
    if (text == "----") return Cell{-1, 0, 0};
    return Cell{std::stoi(text.substr(0, 2), nullptr, 16), std::stoi(text.substr(2, 1), nullptr, 16),
                std::stoi(text.substr(3, 1), nullptr, 16)};
}

// "key=value" words of a sound line.
double field(const std::string& line, const std::string& name) {
    size_t at = line.find(name + "=");
    // A word the line lacks reads as 0.
    return at == std::string::npos ? 0 : std::stod(line.substr(at + name.size() + 1));
}

void parse_output(const std::string& output, WebResult& result) {
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::string word = line.substr(0, line.find(' '));
        std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : "";
        if (word == "ready") {
            result.ready_ms = std::stoi(rest);
        } else if (word == "shown") {
            result.shown_ms.push_back(std::stoi(rest));
        } else if (word == "screen") {
            Screen screen;
            // The rows stand on the lines after the label and are taken from the same stream, so
            // the outer loop goes on behind the last of them.
            for (int row = 0; row < 25 && std::getline(in, line); ++row) {
                std::vector<Cell> cells;
                for (size_t i = 0; i + 4 <= line.size(); i += 4) cells.push_back(parse_cell(line.substr(i, 4)));
                screen.push_back(cells);
            }
            result.screens[rest] = screen;
        } else if (word == "sound") {
            std::string label = rest.substr(0, rest.find(' '));
            result.sounds[label] = Sound{long(field(rest, "samples")), int(field(rest, "rate")), field(rest, "active_ms"),
                                         field(rest, "freq_hz"), field(rest, "peak")};
        } else if (word == "file") {
            // Split at the last space, so a name may itself hold spaces; the hex behind it has
            // none.
            size_t space = rest.rfind(' ');
            result.files[rest.substr(0, space)] = from_hex(rest.substr(space + 1));
        } else if (word == "stdout") {
            result.dos_output = from_hex(rest);
        } else if (word == "error") {
            result.problem += rest + "\n";
        }
    }
}

}  // namespace

std::string bundle_path(const std::string& name) { return (k_site / "bundles" / (name + ".jsdos")).string(); }

WebResult run_bundle(const WebRun& run) {
    WebResult result;
    support::TempFolder work;
    std::string script;
    for (const std::string& step : run.steps) script += step + "\n";
    work.write_file("script.txt", script);
    std::vector<std::string> args = {"node", k_runner.string(), "--bundle", bundle_path(run.bundle),
                                     "--glyphs", (k_material / "glyphs.json").string(), "--script",
                                     work.at("script.txt").string()};
    if (!run.extract_to.empty()) {
        args.push_back("--extract");
        args.push_back(run.extract_to);
    }
    harness::Program node("/usr/bin/env", {.args = args, .terminal = false});
    if (!node.wait_exit(run.timeout_seconds)) {
        result.problem = "the runner did not end within " + std::to_string(run.timeout_seconds) + " s";
        // Nothing printed is parsed on this path, and finished stays false.
        return result;
    }
    // Parsed even when the runner failed, so that its error lines stand in problem before the
    // error output is added.
    parse_output(node.output(), result);
    result.finished = node.exit_code() == 0;
    if (!result.finished) result.problem += node.errors();
    return result;
}

Screen read_as_drawn(const Screen& cells) {
    support::TempFolder work;
    // The label "host" is the key under which the answer is found in screens below.
    std::string text = "screen host\n";
    for (const auto& row : cells) {
        for (const Cell& c : row) text += to_hex(c.ch, 2) + to_hex(c.fg, 1) + to_hex(c.bg, 1);
        text += "\n";
    }
    work.write_file("host.txt", text);
    harness::Program node("/usr/bin/env", {.args = {"node", k_runner.string(), "--glyphs",
                                                    (k_material / "glyphs.json").string(), "--as-drawn",
                                                    work.at("host.txt").string()},
                                           .terminal = false});
    // An empty screen stands for failure; compare_with_host tells it by the row count.
    if (!node.wait_exit(30) || node.exit_code() != 0) return {};
    WebResult result;
    parse_output(node.output(), result);
    return result.screens["host"];
}

std::string screen_text(const Screen& screen) {
    std::string text;
    for (const auto& row : screen) {
        // The test for -1 comes first, as it is also below 32; control codes become dots so that
        // they cannot break up the message.
        for (const Cell& c : row) text += c.ch < 0 ? '?' : c.ch < 32 ? '.' : char(c.ch);
        // The bar shows where a row ends, trailing blanks included.
        text += "|\n";
    }
    return text;
}

std::string first_difference(const Screen& a, const Screen& b) {
    if (a.size() != b.size()) return "the number of rows: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t row = 0; row < a.size(); ++row) {
        for (size_t col = 0; col < a[row].size() && col < b[row].size(); ++col) {
            const Cell& x = a[row][col];
            const Cell& y = b[row][col];
            if (x == y) continue;
            Screen rows = {a[row], b[row]};
            return "row " + std::to_string(row + 1) + " column " + std::to_string(col + 1) + ": " + to_hex(x.ch, 2) +
                   " in " + std::to_string(x.fg) + "/" + std::to_string(x.bg) + " against " + to_hex(y.ch, 2) + " in " +
                   std::to_string(y.fg) + "/" + std::to_string(y.bg) + "\n" + screen_text(rows);
        }
    }
    return "nowhere";
}

namespace {

// Gives the first lack found, or an empty string when all is there.
std::string missing() {
    for (const char* name : {"listen", "volume", "install"}) {
        if (!fs::exists(bundle_path(name))) return "the web site is not built (make web): " + bundle_path(name);
    }
    if (!fs::exists(k_material / "glyphs.json")) return "the glyph table is not made (make web): " + (k_material / "glyphs.json").string();
    if (std::system("node --version >/dev/null 2>&1") != 0) return "node is not installed (scripts/install-deps.sh web)";
    return "";
}

}  // namespace

void NeedsWebBuild::SetUp() {
    // Static, so the checks, with their start of Node, are done once per test process.
    static const std::string why = missing();
    if (why.empty()) return;
    const char* required = std::getenv("QUAVOX_REQUIRE_WEB_TESTS");
    // Set but empty counts as not set.
    if (required && *required) FAIL() << why;
    GTEST_SKIP() << why;
}

}  // namespace webtest
