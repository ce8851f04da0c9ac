// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file size limit for the tests of a full disk, which makes writes fail as a full disk does
// without filling one.

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace kelmarin::test_support {

// While it lives, no file of this process grows past `bytes`: a write beyond that fails with
// EFBIG ("File too large"), as on a disk that is full, instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_limit_{};
    struct sigaction old_action_ {};
};

}  // namespace kelmarin::test_support
