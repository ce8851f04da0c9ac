#pragma once

#include <string>
#include <string_view>

#include "scan_data.h"
#include "scan_text_stream.h"

namespace kelmarin {

// Loads one file into the scan arrays and the header. A file that cannot be read or whose first
// word is not "AIS" leaves FileLabel as "Not scan data file" and everything else as it was.
// For a scan file, `smoothing_text` is converted once the data section has been read; a text
// that is not an integer raises ConversionError, a negative half-width raises RunError.
class ScanReader {
public:
    void ReadScanFile(const std::string& path, std::string_view smoothing_text, ScanArrays& scan,
                      ScanHeader& header);

private:
    void ReadHeader(ScanHeader& header);
    void ReadData(ScanArrays& scan);

    ScanTextStream stream_;
};

}  // namespace kelmarin
