// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

// Reads a file through one fixed buffer and hands out words, numbers, line skips and colon
// searches from it. Open must succeed first; after that every reader advances position_ towards
// filled_ and calls Refill when the chunk is used up. Refill overwrites the buffer, so a word that
// may cross a chunk is copied out before it. A read error, byte 26 and the real end all set
// at_end_, and problem_ tells the error from the others.
constexpr std::size_t ChunkSize = 64 * 1024;
constexpr char EndOfFileByte = 26;
constexpr int LineSkipLimit = 100;

// Leaves out '\r', which must not end a word: it is dropped from the middle of one instead.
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
    // Asked of the open descriptor, not the path, so the answer describes the very file that will
    // be read.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return Refuse(SystemErrorText(errno));
    if (S_ISDIR(info.st_mode)) return Refuse("it is a directory");
    if (!S_ISREG(info.st_mode)) return Refuse("it is not a regular file");
    opened_ = info;
    at_end_ = false;
    position_ = filled_ = 0;
    chunk_offset_ = next_offset_ = 0;
    non_number_.reset();
    return true;
}

// The message is already built from errno when this runs, so the close below cannot alter it.
bool ScanTextStream::Refuse(std::string problem) {
    problem_ = std::move(problem);
    Close();
    return false;
}

void ScanTextStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Makes Refill return false without reading, so a closed stream behaves like one at its end.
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
        // Offsets advance by all the bytes read, even when byte 26 shortens the chunk. After reads
        // of 65536 and 100 bytes, chunk_offset_ is 65536 and next_offset_ 65636.
        chunk_offset_ = next_offset_;
        next_offset_ += size;
        if (const void* stop = std::memchr(buffer_.data(), EndOfFileByte, size)) {
            size = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
            at_end_ = true;
        }
        filled_ = size;
        position_ = 0;
        // A chunk that begins with byte 26 holds no text; at_end_ is then set and the loop ends.
        if (filled_ > 0) return true;
    }
    position_ = filled_ = 0;
    return false;
}

// Passes over white space and carriage returns; false when the file ends first.
bool ScanTextStream::SkipWhiteSpace() {
    for (;;) {
        while (position_ < filled_ && IsSkipped(buffer_[position_])) {
            // Only ever added to here: NextNumber may have seen the line feed already, before it
            // fell back to this slower path.
            line_feed_before_ |= buffer_[position_] == '\n';
            ++position_;
        }
        if (position_ < filled_) return true;
        if (!Refill()) return false;
    }
}

std::string_view ScanTextStream::NextWord(std::size_t limit) {
    if (!SkipWhiteSpace()) return {};
    word_offset_ = chunk_offset_ + position_;
    const std::size_t start = position_;
    while (position_ < filled_ && !IsWhiteSpace(buffer_[position_]) && buffer_[position_] != '\r') {
        ++position_;
    }
    // The word can be viewed in place only if white space ends it inside this chunk. At a '\r' or
    // the chunk's end, more of it may follow.
    if (position_ < filled_ && buffer_[position_] != '\r') {
        // The extra character is how a caller detects a word that is too long: with limit 3,
        // "AISXYZ" comes back as "AISX", which does not equal "AIS".
        return {buffer_.data() + start, std::min(position_ - start, limit + 1)};
    }
    return GatherWord(start, limit);
}

// The rest of a word that holds a carriage return or runs on past this chunk, gathered into
// storage that outlives the refill. The white space after it stays unread.
std::string_view ScanTextStream::GatherWord(std::size_t start, std::size_t limit) {
    long_word_.assign(buffer_.data() + start, std::min(position_ - start, limit + 1));
    // "12\r3" starts as "12", skips the '\r' and becomes "123". The copy stops growing at limit +
    // 1 characters.
    while (long_word_.size() <= limit) {
        if (position_ == filled_ && !Refill()) break;
        const char c = buffer_[position_];
        if (IsWhiteSpace(c)) break;
        if (c != '\r') long_word_ += c;
        ++position_;
    }
    return long_word_;
}

bool ScanTextStream::NextNumberOfWord(double& value) {
    const std::string_view word = NextWord(MaxNumberLength);
    const auto number = ParseScanNumber(word);
    if (number) {
        // Written only on success; after a failure the caller's value is unchanged.
        value = *number;
    } else if (!word.empty()) {
        // An empty word means the end of the text and is not recorded, which lets callers tell a
        // short file from a bad word. The text is copied because the view dies with the next read.
        non_number_ = NonNumber{word_offset_, std::string(word)};
    }
    return number.has_value();
}

std::uint64_t ScanTextStream::LineAt(std::uint64_t offset) {
    std::uint64_t line = 1;
    std::uint64_t done = 0;
    while (fd_ >= 0 && done < offset) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), offset - done));
        const ssize_t got = ::pread(fd_, buffer_.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        line += static_cast<std::uint64_t>(std::count(buffer_.data(), buffer_.data() + got, '\n'));
        done += static_cast<std::uint64_t>(got);
    }
    // The buffer now holds bytes from the recount, so the stream is marked as ended to keep them
    // from being read as text.
    at_end_ = true;
    position_ = filled_ = 0;
    return line;
}

bool ScanTextStream::ChangedSinceOpen() const {
    struct stat now {};
    // A closed file or a failed fstat counts as unchanged.
    if (fd_ < 0 || ::fstat(fd_, &now) != 0) return false;
    return now.st_size != opened_.st_size || now.st_mtim.tv_sec != opened_.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != opened_.st_mtim.tv_nsec;
}

// Works in the chunk itself: a small scan is mostly header lines, and a call per character was
// the larger part of reading one.
void ScanTextStream::SkipLine() {
    // A line feed within the next LineSkipLimit bytes has fewer characters than that before it,
    // whatever carriage returns are among them: the whole line goes at once.
    const std::size_t near = std::min<std::size_t>(filled_ - position_, LineSkipLimit);
    if (const void* feed = std::memchr(buffer_.data() + position_, '\n', near)) {
        position_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
        return;
    }
    // Counts characters other than '\r' across refills. A line of 250 such characters takes three
    // calls: 100, 100, then 50 and the line feed.
    int taken = 0;
    for (;;) {
        if (position_ == filled_ && !Refill()) return;
        const char* data = buffer_.data();
        while (position_ < filled_) {
            const char c = data[position_++];
            if (c == '\r') continue;
            if (c == '\n' || ++taken == LineSkipLimit) return;
        }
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
            // Stops just past the colon, so in "10:30" the next word is "30". The search crosses
            // line feeds.
            position_ =
                static_cast<std::size_t>(static_cast<const char*>(colon) - buffer_.data()) + 1;
            return true;
        }
        position_ = filled_;
    }
}

}  // namespace kelmarin
