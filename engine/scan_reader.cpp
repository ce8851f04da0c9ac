#include "engine/scan_reader.h"

#include <algorithm>
#include <utility>

#include "engine/extended_math.h"

namespace kelmarin {
namespace {

// Line skips between the header's fields, counted from the word before each colon search.
constexpr int SkipsBeforeLabel = 4;
constexpr int SkipsBeforeAux1 = 21;
constexpr int SkipsBeforeAux2 = 27;
constexpr int SkipsBeforeData = 4;

}  // namespace

void ScanReader::ReadScanFile(const std::string& path, ScanArrays& scan, ScanHeader& header) {
    header.FileLabel = NotScanDataFile;
    if (!stream_.Open(path)) return;
    if (stream_.NextWord() != "AIS") {
        stream_.Close();
        return;
    }
    ScanHeader read_header;
    ReadHeader(read_header);
    const int count = ReadData(scan);
    stream_.Close();
    if (!stream_.Problem().empty()) {
        std::fill_n(scan.ScanPotential.begin(), count, 0.0);
        std::fill_n(scan.ScanCurrent.begin(), count, 0.0);
        return;
    }
    header = std::move(read_header);
    scan.ScanPointCount = count;
    // Deliberate: the end marker is what a fallback that chooses no point reports (666.0 in the
    // O2 column); oxygen_peak_test and scan_reader_test pin it.
    scan.SmoothedCurrent[NoChoiceIndex] = EndMarker;
}

// A header that ends early leaves the fields it did not reach empty.
void ScanReader::ReadHeader(ScanHeader& header) {
    stream_.SkipLines(SkipsBeforeLabel);
    if (!stream_.FindColon()) return;
    header.FileLabel = stream_.NextWord();
    if (!stream_.FindColon()) return;
    header.Date = stream_.NextWord();
    if (!stream_.FindColon()) return;
    header.Time = stream_.NextWord();
    header.Time += ' ';
    header.Time += stream_.NextWord();
    stream_.SkipLines(SkipsBeforeAux1);
    if (!stream_.FindColon()) return;
    header.Aux1 = stream_.NextWord();
    stream_.SkipLines(SkipsBeforeAux2);
    if (!stream_.FindColon()) return;
    header.Aux2 = stream_.NextWord();
    stream_.SkipLines(SkipsBeforeData);
}

// Reads (potential, current) pairs until the end of the file, a token that is not a number, or
// a full set of points, and returns how many it read. A pair cut short is not counted. The
// currents are scaled in a pass of their own, which keeps the extended-precision arithmetic out
// of the parsing loop.
int ScanReader::ReadData(ScanArrays& scan) {
    int count = 0;
    while (count < MaxScanPoints) {
        double potential = 0.0;
        double current = 0.0;
        if (!stream_.NextNumber(potential) || !stream_.NextNumber(current)) break;
        scan.ScanPotential[count] = potential * -1.0;
        scan.ScanCurrent[count] = current;
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        const long double nanoamperes = static_cast<long double>(scan.ScanCurrent[i]) * 1e9L;
        scan.ScanCurrent[i] = RoundUp4(static_cast<double>(nanoamperes));
    }
    return count;
}

}  // namespace kelmarin
