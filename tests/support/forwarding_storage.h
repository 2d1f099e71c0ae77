#pragma once
// Drive storages for tests that change one answer of a host folder's
// storage: every call goes to the folder's own storage unless a test's
// storage overrides it.
#include <filesystem>
#include <memory>
#include <string>

#include "pc/dos/drive_storage.h"

namespace support {

class ForwardingStorage : public pc::DriveStorage {
public:
    explicit ForwardingStorage(const std::string& folder) : host_(pc::host_folder_storage(folder)) {}

    std::filesystem::path root() const override { return host_->root(); }
    bool present() const override { return host_->present(); }
    std::vector<std::string> names(const std::filesystem::path& folder) const override { return host_->names(folder); }
    bool folder_stamp(const std::filesystem::path& folder, pc::FolderStamp& out) const override {
        return host_->folder_stamp(folder, out);
    }
    pc::EntryInfo info(const std::filesystem::path& p) const override { return host_->info(p); }
    bool inside(const std::filesystem::path& p) const override { return host_->inside(p); }
    std::filesystem::path link_target(const std::filesystem::path& p) const override { return host_->link_target(p); }
    std::unique_ptr<pc::StoredFile> open(const std::filesystem::path& p, pc::OpenHow how, bool& disk_full) override {
        return host_->open(p, how, disk_full);
    }
    bool make_folder(const std::filesystem::path& p) override { return host_->make_folder(p); }
    bool remove_file(const std::filesystem::path& p) override { return host_->remove_file(p); }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return host_->rename(from, to);
    }
    bool space(uint64_t& free_bytes, uint64_t& total_bytes) const override {
        return host_->space(free_bytes, total_bytes);
    }

protected:
    std::shared_ptr<pc::DriveStorage> host_;
};

// A rename of an entry by this host name fails, as on a disk that went bad
// between two calls; every other call works.
class FailingRenameStorage : public ForwardingStorage {
public:
    FailingRenameStorage(const std::string& folder, std::string from) : ForwardingStorage(folder), from_(std::move(from)) {}
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (from.filename() == from_) {
            ++refused;
            return false;
        }
        return ForwardingStorage::rename(from, to);
    }
    int refused = 0;

private:
    std::string from_;
};

}  // namespace support
