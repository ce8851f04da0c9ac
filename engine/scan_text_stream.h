#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarin {

// Reads a scan file as the instrument's text: carriage returns are dropped wherever they stand
// and byte 26 ends the file. Reads in fixed chunks, so memory does not grow with the file.
class ScanTextStream {
public:
    ScanTextStream();
    ~ScanTextStream();
    ScanTextStream(const ScanTextStream&) = delete;
    ScanTextStream& operator=(const ScanTextStream&) = delete;

    // Opens a regular file for reading; false when it cannot be opened or is not a regular file.
    bool Open(const std::string& path);
    void Close();

    // Passes over white space, then takes every character up to the next white space or the
    // end of the file. The view stays valid until the next call; it is empty at the end.
    std::string_view NextWord();

    // Consumes characters up to and including the next line feed, at most 100 of them.
    void SkipLine();
    void SkipLines(int count);

    // Reads characters until it has read a ':'; false when the file ends first.
    bool FindColon();

private:
    bool Refill();
    int Get();

    int fd_ = -1;
    bool at_end_ = false;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
    std::string long_word_;
};

}  // namespace kelmarin
