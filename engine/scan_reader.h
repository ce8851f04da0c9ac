// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan file reader: the instrument's header and data section into the scan arrays, refusing
// what is not a whole scan file, and the warnings for what a file held beyond its scan.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_identity.h"
#include "engine/scan_data.h"
#include "engine/scan_text_stream.h"

namespace kelmarin {

// No instrument writes a header word this long; a file that holds one is refused rather than
// gathered into memory.
inline constexpr std::size_t HeaderWordLimit = 64 * 1024;

// Loads one file into the scan arrays and the header; the run smooths the scan afterwards. A file
// that cannot be read or whose first word is not "AIS" leaves FileLabel as "Not scan data file"
// and everything else as it was.
//
// A file that fails to read part-way is not a scan file either: half a scan would be measured
// as if it were whole. The data slots it had filled are cleared again, as the caller cleared
// them before the file. A header word longer than HeaderWordLimit counts as such a failure.
class ScanReader {
public:
    // A file that turns out, once open, to be one of `held_back` is left unread, as if it could
    // not be opened but with no problem: HeldBack() says so.
    void ReadScanFile(const std::string& path, ScanArrays& scan, ScanHeader& header,
                      const FileIdentities* held_back = nullptr);

    // The last file was one of those held back, and was not read.
    bool HeldBack() const { return held_back_; }

    // Why the last file could not be read, such as "Permission denied"; empty when it was read
    // to its end, whether or not it turned out to be a scan file.
    const std::string& Problem() const { return problem_; }

    // What the last scan file held that its measurement leaves out, or that makes the
    // measurement doubtful: one sentence each, naming the file. The results do not change.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The last scan file's data section had a line that did not hold exactly one potential and
    // one current: its numbers were still paired in reading order, which makes them doubtful.
    bool IrregularData() const { return irregular_data_; }

private:
    void ReadHeader(ScanHeader& header);
    bool ColonField(std::string& field);
    bool Field(std::string& field);
    int ReadData(ScanArrays& scan);
    std::uint64_t CountRemainingPairs();
    void NoteWhatWasLeftOut(const std::string& path, int count);

    ScanTextStream stream_;
    std::string problem_;
    std::vector<std::string> warnings_;
    bool irregular_data_ = false;
    bool held_back_ = false;
};

}  // namespace kelmarin
