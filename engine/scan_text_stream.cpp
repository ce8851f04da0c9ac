#include "engine/scan_text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char EndOfFileByte = 26;
constexpr int LineSkipLimit = 100;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

ScanTextStream::ScanTextStream() : buffer_(ChunkSize) {}

ScanTextStream::~ScanTextStream() {
    Close();
}

bool ScanTextStream::Open(const std::string& path) {
    Close();
    problem_.clear();
    // Non-blocking, so that a FIFO given by name cannot hold the run; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return Refuse(SystemErrorText(errno));
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return Refuse(SystemErrorText(errno));
    if (S_ISDIR(info.st_mode)) return Refuse("it is a directory");
    if (!S_ISREG(info.st_mode)) return Refuse("it is not a regular file");
    at_end_ = false;
    position_ = filled_ = 0;
    return true;
}

bool ScanTextStream::Refuse(std::string problem) {
    problem_ = std::move(problem);
    Close();
    return false;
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
        if (got < 0) problem_ = SystemErrorText(errno);
        if (got <= 0) {
            at_end_ = true;
            break;
        }
        std::size_t size = static_cast<std::size_t>(got);
        if (const void* stop = std::memchr(buffer_.data(), EndOfFileByte, size)) {
            size = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
            at_end_ = true;
        }
        filled_ = size;
        position_ = 0;
        if (filled_ > 0) return true;
    }
    position_ = filled_ = 0;
    return false;
}

int ScanTextStream::Get() {
    for (;;) {
        if (position_ == filled_ && !Refill()) return -1;
        const char c = buffer_[position_++];
        if (c != '\r') return static_cast<unsigned char>(c);
    }
}

// Passes over white space and carriage returns; false when the file ends first.
bool ScanTextStream::SkipWhiteSpace() {
    for (;;) {
        while (position_ < filled_ && IsSkipped(buffer_[position_])) ++position_;
        if (position_ < filled_) return true;
        if (!Refill()) return false;
    }
}

std::string_view ScanTextStream::NextWord() {
    if (!SkipWhiteSpace()) return {};
    const std::size_t start = position_;
    while (position_ < filled_ && !IsWhiteSpace(buffer_[position_]) && buffer_[position_] != '\r') {
        ++position_;
    }
    if (position_ < filled_ && buffer_[position_] != '\r') {
        return {buffer_.data() + start, position_ - start};
    }
    return GatherWord(start);
}

// The rest of a word that holds a carriage return or runs on past this chunk, gathered into
// storage that outlives the refill. The white space after it stays unread.
std::string_view ScanTextStream::GatherWord(std::size_t start) {
    long_word_.assign(buffer_.data() + start, position_ - start);
    for (;;) {
        if (position_ == filled_ && !Refill()) break;
        const char c = buffer_[position_];
        if (IsWhiteSpace(c)) break;
        if (c != '\r') long_word_ += c;
        ++position_;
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
