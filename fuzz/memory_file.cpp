// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>
#include <cerrno>

#include "fuzz/fuzz_input.h"

namespace kelmarin::fuzzing {

MemoryFile::MemoryFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    Require(fd_ >= 0, "memfd_create failed");
    // Opening this path opens the memory file anew, at offset 0, as opening a file by name does.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() {
    ::close(fd_);
}

const std::string& MemoryFile::Replace(std::string_view bytes) {
    Require(::ftruncate(fd_, 0) == 0, "ftruncate of the memory file failed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) continue;
        Require(written > 0, "writing the memory file failed");
        done += static_cast<std::size_t>(written);
    }
    return path_;
}

}  // namespace kelmarin::fuzzing
