// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/read_convert_limit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

namespace kelmarin::bench {
namespace {

// Run drives the work: for each name ReadWhole fills the shared buffer, then ConvertDataSection
// walks only the bytes of the size returned, because the buffer never shrinks and may still hold
// an earlier, longer file beyond them. Both helpers note trouble in failed_, which Run turns into
// -1 after the last file.
constexpr int HeaderLines = 58;

}  // namespace

// names_ is a reference, so the caller's vector must outlive this object. A count above the number
// of names is cut to it.
ReadConvertLimit::ReadConvertLimit(std::string directory, const std::vector<std::string>& names,
                                   std::size_t count)
    : directory_(std::move(directory)), names_(names), count_(std::min(count, names.size())) {}

std::int64_t ReadConvertLimit::Run() {
    numbers_ = 0;
    failed_ = false;
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t size = ReadWhole(directory_ + "/" + names_[i]);
        ConvertDataSection(buffer_.data(), buffer_.data() + size);
    }
    // Kept, so that the conversions are not optimised away.
    volatile double sum = sum_;
    static_cast<void>(sum);
    return failed_ ? -1 : numbers_;
}

std::size_t ReadConvertLimit::ReadWhole(const std::string& path) {
    std::size_t size = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failed_ = true;
        return 0;
    }
    for (;;) {
        // The buffer must have room before each read, since a zero-length read returns 0 and would
        // look like the end of the file. It grows from 65536 to 131072 bytes and so on.
        if (size == buffer_.size()) buffer_.resize(std::max<std::size_t>(2 * size, 1 << 16));
        const ssize_t got = ::read(fd, buffer_.data() + size, buffer_.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return size;
}

void ReadConvertLimit::ConvertDataSection(const char* p, const char* end) {
    for (int line = 0; line < HeaderLines && p != end; ++line) {
        const void* feed = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        p = feed == nullptr ? end : static_cast<const char*>(feed) + 1;
    }
    for (;;) {
        while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
        if (p == end) return;
        double value = 0.0;
        // from_chars skips no leading white space, hence the loop above.
        const auto [stop, error] = std::from_chars(p, end, value);
        if (error != std::errc{}) {
            failed_ = true;
            return;
        }
        sum_ += value;
        ++numbers_;
        p = stop;
    }
}

}  // namespace kelmarin::bench
