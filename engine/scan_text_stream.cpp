#include "scan_text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace kelmarin {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char EndOfFileByte = 26;
constexpr int LineSkipLimit = 100;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

// Removes every carriage return from data[0..size) in place and returns the new size.
std::size_t DropCarriageReturns(char* data, std::size_t size) {
    char* out = static_cast<char*>(std::memchr(data, '\r', size));
    if (out == nullptr) return size;
    const char* in = out;
    const char* end = data + size;
    while (in != end) {
        if (*in != '\r') *out++ = *in;
        ++in;
    }
    return static_cast<std::size_t>(out - data);
}

}  // namespace

ScanTextStream::ScanTextStream() : buffer_(ChunkSize) {}

ScanTextStream::~ScanTextStream() {
    Close();
}

bool ScanTextStream::Open(const std::string& path) {
    Close();
    // Non-blocking, so that a FIFO given by name cannot hold the run; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    at_end_ = false;
    position_ = filled_ = 0;
    return true;
}

void ScanTextStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    at_end_ = true;
    position_ = filled_ = 0;
}

bool ScanTextStream::Refill() {
    while (!at_end_) {
        ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            at_end_ = true;
            break;
        }
        std::size_t size = static_cast<std::size_t>(got);
        if (const void* stop = std::memchr(buffer_.data(), EndOfFileByte, size)) {
            size = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
            at_end_ = true;
        }
        filled_ = DropCarriageReturns(buffer_.data(), size);
        position_ = 0;
        if (filled_ > 0) return true;
    }
    position_ = filled_ = 0;
    return false;
}

int ScanTextStream::Get() {
    if (position_ == filled_ && !Refill()) return -1;
    return static_cast<unsigned char>(buffer_[position_++]);
}

std::string_view ScanTextStream::NextWord() {
    for (;;) {
        while (position_ < filled_ && IsWhiteSpace(buffer_[position_])) ++position_;
        if (position_ < filled_) break;
        if (!Refill()) return {};
    }
    const std::size_t start = position_;
    while (position_ < filled_ && !IsWhiteSpace(buffer_[position_])) ++position_;
    if (position_ < filled_) return {buffer_.data() + start, position_ - start};

    // The word runs on past this chunk: gather it into storage that outlives the refill.
    long_word_.assign(buffer_.data() + start, position_ - start);
    while (Refill()) {
        while (position_ < filled_ && !IsWhiteSpace(buffer_[position_])) ++position_;
        long_word_.append(buffer_.data(), position_);
        if (position_ < filled_) break;
    }
    return long_word_;
}

void ScanTextStream::SkipLine() {
    for (int taken = 0; taken < LineSkipLimit; ++taken) {
        const int c = Get();
        if (c < 0 || c == '\n') return;
    }
}

void ScanTextStream::SkipLines(int count) {
    for (int i = 0; i < count; ++i) SkipLine();
}

bool ScanTextStream::FindColon() {
    for (;;) {
        if (position_ == filled_ && !Refill()) return false;
        const void* colon = std::memchr(buffer_.data() + position_, ':', filled_ - position_);
        if (colon != nullptr) {
            position_ =
                static_cast<std::size_t>(static_cast<const char*>(colon) - buffer_.data()) + 1;
            return true;
        }
        position_ = filled_;
    }
}

}  // namespace kelmarin
