#pragma once

#include <string>
#include <string_view>

#include "engine/scan_data.h"
#include "engine/scan_text_stream.h"

namespace kelmarin {

// Loads one file into the scan arrays and the header; the run smooths the scan afterwards. A file
// that cannot be read or whose first word is not "AIS" leaves FileLabel as "Not scan data file"
// and everything else as it was.
//
// A file that fails to read part-way is not a scan file either: half a scan would be measured
// as if it were whole. The data slots it had filled are cleared again, as the caller cleared
// them before the file.
class ScanReader {
public:
    void ReadScanFile(const std::string& path, ScanArrays& scan, ScanHeader& header);

    // Why the last file could not be read, such as "Permission denied"; empty when it was read
    // to its end, whether or not it turned out to be a scan file.
    const std::string& Problem() const { return stream_.Problem(); }

private:
    void ReadHeader(ScanHeader& header);
    int ReadData(ScanArrays& scan);

    ScanTextStream stream_;
};

}  // namespace kelmarin
