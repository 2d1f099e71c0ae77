#pragma once
// A host folder that exists for the life of a test and is removed with
// everything in it afterwards, with small helpers to lay out files and read
// them back.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/host_file.h"

namespace support {

class TempFolder {
public:
    TempFolder() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "quavox-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
    }
    ~TempFolder() { remove_everything(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::string str() const { return root_.string(); }
    // The host path of something inside, given with '/' separators.
    std::filesystem::path at(std::string_view relative) const { return root_ / relative; }

    // Writes bytes as they are (no line-end translation); makes the folders above.
    std::filesystem::path write_file(std::string_view relative, std::string_view bytes) const {
        std::filesystem::path p = at(relative);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + p.string());
        return p;
    }

    // The file's bytes; an empty string when it cannot be read.
    std::string read_file(std::string_view relative) const {
        return host_file_text(at(relative));
    }

    std::filesystem::path make_folder(std::string_view relative) const {
        std::filesystem::path p = at(relative);
        std::filesystem::create_directories(p);
        return p;
    }

    bool exists(std::string_view relative) const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(at(relative), ec));
    }

    // Host names in a folder, sorted.
    std::vector<std::string> names(std::string_view relative = "") const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(at(relative), ec))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    void remove_everything() {
        // A test may have made something read-only; removal must still work.
        std::error_code ec;
        namespace fs = std::filesystem;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(root_, ec);
    }

    std::filesystem::path root_;
};

}  // namespace support
