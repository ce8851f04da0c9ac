// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The limit the batch run is measured against: the least work any correct tool must do on the
// same bytes, on one thread. Each file is read whole into a buffer, its 58 header lines are
// passed over, and every number of its data section is converted with std::from_chars. Nothing
// is stored but a running sum.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelmarin::bench {

class ReadConvertLimit {
public:
    // The first `count` of `names` in `directory`.
    ReadConvertLimit(std::string directory, const std::vector<std::string>& names,
                     std::size_t count);

    // Reads and converts every file once; the numbers converted, or -1 when a file could not be
    // opened or a word of a data section was no number.
    std::int64_t Run();

    // Reads a file whole into the buffer and returns its size (0 when it cannot be opened).
    std::size_t ReadWhole(const std::string& path);

private:
    void ConvertDataSection(const char* p, const char* end);

    std::string directory_;
    const std::vector<std::string>& names_;
    std::size_t count_;
    std::vector<char> buffer_;
    std::int64_t numbers_ = 0;
    double sum_ = 0.0;
    bool failed_ = false;
};

}  // namespace kelmarin::bench
