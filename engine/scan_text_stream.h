#pragma once

#include <cstddef>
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
    // end of the file. The view stays valid until the next call; it is empty at the end.
    std::string_view NextWord();

    // The next word as a number of the data section (see ParseScanNumber); false when the word
    // is not one or the file has ended. The common case, a number that ends inside the current
    // chunk, is converted in place.
    bool NextNumber(double& value) {
        const char* data = buffer_.data();
        std::size_t position = position_;
        while (position < filled_ && IsSkipped(data[position])) ++position;
        position_ = position;
        if (position < filled_) {
            if (const char* stop = ParseLeadingScanNumber(data + position, data + filled_, value)) {
                position_ = static_cast<std::size_t>(stop - data);
                return true;
            }
        }
        const auto number = ParseScanNumber(NextWord());
        if (number) value = *number;
        return number.has_value();
    }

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

    bool Refill();
    int Get();
    bool SkipWhiteSpace();
    std::string_view GatherWord(std::size_t start);

    bool Refuse(std::string problem);

    int fd_ = -1;
    bool at_end_ = false;
    std::string problem_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::string long_word_;
};

}  // namespace kelmarin
