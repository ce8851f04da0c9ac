// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file held in memory and reached by a path, so that a fuzz target hands its input to code that
// reads files by name without touching the disk.

#include <string>
#include <string_view>

namespace kelmarin::fuzzing {

// An in-memory regular file with a path, for code that reads files by name. Each Replace gives
// the file new contents; the path stays the same for the life of the object.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Replace(std::string_view bytes);
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace kelmarin::fuzzing
