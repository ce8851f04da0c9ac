// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A scan file read as the instrument's text, in fixed chunks, word by word and number by number,
// with bounded memory whatever the file holds.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scan_number.h"

namespace kelmarin {

// Reads a scan file as the instrument's text: carriage returns count as absent wherever they
// stand and byte 26 ends the file. Reads in fixed chunks, so memory does not grow with the file.
class ScanTextStream {
public:
    ScanTextStream();
    ~ScanTextStream();
    ScanTextStream(const ScanTextStream&) = delete;
    ScanTextStream& operator=(const ScanTextStream&) = delete;

    // Opens a regular file for reading; false when it cannot be opened or is not a regular file.
    bool Open(const std::string& path);
    void Close();

    // Why the file could not be opened, or why reading it stopped before its end, in words for
    // the user; empty while nothing has gone wrong. A read error ends the text as the end of the
    // file would, so callers check this once they are done.
    const std::string& Problem() const { return problem_; }

    // Passes over white space, then takes every character up to the next white space or the
    // end of the file. A word longer than `limit` comes back cut to limit + 1 characters, so
    // that a hostile file cannot make it take memory; the rest of it may be passed over or left
    // unread, so a caller stops reading after such a word. The view stays valid until the next
    // call; it is empty at the end.
    std::string_view NextWord(std::size_t limit);

    // The next word as a number of the data section (see ParseScanNumber); false when the word
    // is not one or the file has ended. The common case, a number that ends inside the current
    // chunk, is converted in place.
    bool NextNumber(double& value) {
        const char* data = buffer_.data();
        std::size_t position = position_;
        bool line_feed = false;
        while (position < filled_ && IsSkipped(data[position])) {
            line_feed |= data[position] == '\n';
            ++position;
        }
        position_ = position;
        line_feed_before_ = line_feed;
        if (position < filled_) {
            if (const char* stop = ParseLeadingScanNumber(data + position, data + filled_, value)) {
                position_ = static_cast<std::size_t>(stop - data);
                return true;
            }
        }
        return NextNumberOfWord(value);
    }

    // Whether the white space NextNumber passed over before its word held a line feed: how a
    // reader tells the lines of the data section apart.
    bool LineFeedBeforeNumber() const { return line_feed_before_; }

    // The word that was not a number, where NextNumber last found one.
    struct NonNumber {
        // Its first byte's offset in the file.
        std::uint64_t offset = 0;
        // Cut to MaxNumberLength + 1 characters, as NextWord gives it.
        std::string text;
    };
    const std::optional<NonNumber>& LastNonNumber() const { return non_number_; }

    // The 1-based line of the file that holds the byte at `offset`. Reads the file again from
    // its start, so it ends the reading: call it once everything else has been read.
    std::uint64_t LineAt(std::uint64_t offset);

    // Whether the file's size or modification time now differs from when it was opened.
    bool ChangedSinceOpen() const;
    // What fstat said of the file when it was opened.
    const struct stat& OpenedFile() const { return opened_; }

    // Consumes characters up to and including the next line feed, at most 100 of them.
    void SkipLine();
    void SkipLines(int count);

    // Reads characters until it has read a ':'; false when the file ends first.
    bool FindColon();

private:
    // White space and carriage returns, which are passed over before a word.
    static bool IsSkipped(char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
    }

    bool NextNumberOfWord(double& value);
    bool Refill();
    bool SkipWhiteSpace();
    std::string_view GatherWord(std::size_t start, std::size_t limit);

    bool Refuse(std::string problem);

    int fd_ = -1;
    bool at_end_ = false;
    std::string problem_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    // Where the chunk in the buffer starts in the file, and where the next one will.
    std::uint64_t chunk_offset_ = 0;
    std::uint64_t next_offset_ = 0;
    // Where the word NextWord gave last starts in the file.
    std::uint64_t word_offset_ = 0;
    std::string long_word_;
    std::optional<NonNumber> non_number_;
    bool line_feed_before_ = false;
    struct stat opened_ {};
};

}  // namespace kelmarin
