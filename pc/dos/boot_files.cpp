/*
 * Works out whether drive C's start-up files load the QUAVOX driver, and with which options. Each
 * file is read whole through its host path, split into lines, and each line is parsed by the rules
 * of its own file, CONFIG.SYS or AUTOEXEC.BAT. A matching line counts only if the file it names
 * exists, and the search stops at the first that does. The parsers share a position in the line,
 * which each step leaves just past what it took.
 */
#include "pc/dos/boot_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pc/dos/dos.h"

namespace pc {

class Dos;


namespace {

// The cast matters: toupper is undefined for a negative char, which bytes above 127 can be.
std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// CR and LF each end a line, so a CR LF pair adds an empty line between. That does no harm, as
// neither parser accepts an empty line. Text after the last line end is kept too.
std::vector<std::string> lines_of(const std::string& content) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : content) {
        if (c == 26) break;  // Ctrl-Z ends a DOS text file
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// The next word of `line` from `pos`, ending at a blank or at one of `stops`.
std::string next_word(const std::string& line, size_t& pos, const char* stops = "") {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    size_t start = pos;
    while (pos < line.size() && !is_blank(line[pos]) && !std::strchr(stops, line[pos])) ++pos;
    // pos stays on the blank or stop that ended the word, so the caller has to step over a stop
    // such as '='. At the end of the line the word is empty.
    return line.substr(start, pos - start);
}

std::string rest_of(const std::string& line, size_t pos) {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    return line.substr(pos);
}

// A colon cuts as well, so C:QUAVOX.SYS gives QUAVOX.SYS.
std::string file_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return upper(cut == std::string::npos ? path : path.substr(cut + 1));
}

// At boot the current directory is the root of C:.
std::string full_path(const std::string& typed) {
    std::string path = upper(typed);
    // A path with a drive letter stays as typed apart from case, even without a backslash after
    // the colon.
    if (path.size() >= 2 && path[1] == ':') return path;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return "C:" + path;
    return "C:\\" + path;
}

// A switch of the load-high commands, such as /L:1,12048, before the file.
void skip_switches(const std::string& line, size_t& pos, std::string& word) {
    // Each pass replaces word with the one after it, so several switches in a row are passed over.
    // An empty word, at the end of the line, ends the loop. Afterwards pos is just past the file
    // name, where the options begin.
    while (!word.empty() && word[0] == '/') {
        while (pos < line.size() && (is_blank(line[pos]) || line[pos] == '=')) ++pos;
        word = next_word(line, pos, "=");
    }
}

// device=C:\QUAVOX\QUAVOX.SYS LPT1 ...: the file and the options; false when
// the line loads no QUAVOX.SYS.
bool config_line(const std::string& line, std::string& file, std::string& options) {
    size_t pos = 0;
    // Stopping at '=' splits DEVICE=C:\QUAVOX\QUAVOX.SYS after DEVICE; a blank before or instead
    // of the '=' works too.
    std::string keyword = upper(next_word(line, pos, "="));
    if (keyword != "DEVICE" && keyword != "DEVICEHIGH") return false;
    while (pos < line.size() && (is_blank(line[pos]) || line[pos] == '=')) ++pos;
    std::string word = next_word(line, pos);
    skip_switches(line, pos, word);
    if (file_part(word) != "QUAVOX.SYS") return false;
    file = full_path(word);
    // Unlike the file name, the options keep their case.
    options = rest_of(line, pos);
    return true;
}

// C:\QUAVOX\QUAVOX.COM LPT1 ...: DOS finds QUAVOX.COM by its name alone too.
bool autoexec_line(const std::string& line, std::string& file, std::string& options) {
    size_t pos = 0;
    while (pos < line.size() && (is_blank(line[pos]) || line[pos] == '@')) ++pos;
    std::string word = next_word(line, pos);
    std::string keyword = upper(word);
    if (keyword == "LH" || keyword == "LOADHIGH") {
        word = next_word(line, pos);
        skip_switches(line, pos, word);
    }
    std::string name = file_part(word);
    // The extension is added because the caller tests for the file under its full name:
    // C:\QUAVOX\QUAVOX becomes C:\QUAVOX\QUAVOX.COM.
    if (name == "QUAVOX") {
        word += ".COM";
    } else if (name != "QUAVOX.COM") {
        return false;
    }
    file = full_path(word);
    options = rest_of(line, pos);
    return true;
}

bool find_in(const std::string& content, bool config, const std::function<bool(const std::string&)>& exists,
             BootLoad& out) {
    for (const std::string& line : lines_of(content)) {
        std::string file, options;
        bool loads = config ? config_line(line, file, options) : autoexec_line(line, file, options);
        // A line naming an absent file is passed over, so a later line can still win. out is
        // untouched until a line qualifies.
        if (!loads || !exists(file)) continue;
        out.driver = BootDriver::loaded;
        out.options = options;
        out.line = line;
        return true;
    }
    return false;
}

// No value means the file could not be read; an empty file gives an empty string, which still
// counts as present.
std::optional<std::string> read_c_file(Dos& dos, const char* dos_path) {
    std::string host = dos.host_path(dos_path);
    std::error_code ec;
    // The test for a regular file comes before fopen, which could wait on a FIFO. The error code
    // overload reports failure without throwing.
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) return std::nullopt;
    // stdio, not streams: the programs link no stream or locale machinery.
    std::FILE* in = std::fopen(host.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string text;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
    std::fclose(in);
    return text;
}

}  // namespace

BootLoad find_boot_load(const std::optional<std::string>& config_sys, const std::optional<std::string>& autoexec_bat,
                        const std::function<bool(const std::string&)>& exists) {
    BootLoad out;
    if (!config_sys && !autoexec_bat) return out;
    // Set before the search, so it stands when neither file yields a match.
    out.driver = BootDriver::not_loaded;
    if (config_sys && find_in(*config_sys, true, exists, out)) return out;
    if (autoexec_bat && find_in(*autoexec_bat, false, exists, out)) return out;
    return out;
}

BootLoad find_boot_load(Dos& dos) {
    // Without a drive C the default result, no_files, is returned.
    if (!dos.is_mounted(2)) return BootLoad{};
    auto exists = [&dos](const std::string& dos_path) {
        std::string host = dos.host_path(dos_path);
        std::error_code ec;
        return !host.empty() && std::filesystem::is_regular_file(host, ec);
    };
    return find_boot_load(read_c_file(dos, "C:\\CONFIG.SYS"), read_c_file(dos, "C:\\AUTOEXEC.BAT"), exists);
}

}  // namespace pc
