// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A temporary directory for a test's files, removed with them.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelmarin::test_support {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes `bytes` as they are to the file `name` and returns its full path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // The bytes of the file `name`; empty when there is none.
    std::string Read(std::string_view name) const;

private:
    std::filesystem::path path_;
};

}  // namespace kelmarin::test_support
