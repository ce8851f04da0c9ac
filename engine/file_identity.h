// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files known by device and inode instead of by name, so that a run recognises its own outputs
// whatever name, or link, the list reaches them by.

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace kelmarin {

// A file as the system knows it, whatever name, hard link or symbolic link reaches it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity IdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// A handful of files known by identity, such as the outputs a run writes while it reads its
// list. Looked up for every file read ahead of its turn, so kept as a short list.
class FileIdentities {
public:
    void Add(FileIdentity file) { files_.push_back(file); }
    bool Holds(const struct stat& info) const {
        return std::find(files_.begin(), files_.end(), IdentityOf(info)) != files_.end();
    }
    bool Empty() const { return files_.empty(); }

private:
    std::vector<FileIdentity> files_;
};

}  // namespace kelmarin
