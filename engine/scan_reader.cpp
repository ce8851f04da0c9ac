// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_reader.h"

#include <algorithm>
#include <utility>

#include "engine/extended_math.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

constexpr std::string_view ScanFileMark = "AIS";
// Line skips between the header's fields, counted from the word before each colon search.
constexpr int SkipsBeforeLabel = 4;
constexpr int SkipsBeforeAux1 = 21;
constexpr int SkipsBeforeAux2 = 27;
constexpr int SkipsBeforeData = 4;
// As much of a file's text as a message shows.
constexpr std::size_t ExcerptLength = 40;

std::string DataEndWarning(const std::string& path, const ScanTextStream::NonNumber& word,
                           std::uint64_t line) {
    const std::string what =
        word.text.size() > MaxNumberLength
            ? "a word of more than " + std::to_string(MaxNumberLength) + " characters, " +
                  QuotedExcerpt(word.text, ExcerptLength)
            : QuotedExcerpt(word.text, ExcerptLength) + ", which is not a number";
    return "The data section of the scan file " + QuotedName(path) + " ended at line " +
           std::to_string(line) + " by " + what + "; the points after it were not measured.";
}

}  // namespace

void ScanReader::ReadScanFile(const std::string& path, ScanArrays& scan, ScanHeader& header,
                              const FileIdentities* held_back) {
    header.FileLabel = NotScanDataFile;
    problem_.clear();
    warnings_.clear();
    irregular_data_ = false;
    held_back_ = false;
    if (!stream_.Open(path)) {
        problem_ = stream_.Problem();
        return;
    }
    // Known from the open's own fstat: no call more for a file that is read.
    if (held_back != nullptr && held_back->Holds(stream_.OpenedFile())) {
        stream_.Close();
        held_back_ = true;
        return;
    }
    // Only compared, so a longer first word is not gathered whole.
    if (stream_.NextWord(ScanFileMark.size()) != ScanFileMark) {
        stream_.Close();
        problem_ = stream_.Problem();
        return;
    }
    ScanHeader read_header;
    ReadHeader(read_header);
    const int count = problem_.empty() ? ReadData(scan) : 0;
    if (problem_.empty() && stream_.Problem().empty()) NoteWhatWasLeftOut(path, count);
    stream_.Close();
    if (problem_.empty()) problem_ = stream_.Problem();
    if (!problem_.empty()) {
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

// A header that ends early leaves the fields it did not reach empty; a word too long stops it
// with a problem.
void ScanReader::ReadHeader(ScanHeader& header) {
    stream_.SkipLines(SkipsBeforeLabel);
    if (!ColonField(header.FileLabel) || !ColonField(header.Date) || !ColonField(header.Time))
        return;
    header.Time += ' ';
    if (!Field(header.Time)) return;
    stream_.SkipLines(SkipsBeforeAux1);
    if (!ColonField(header.Aux1)) return;
    stream_.SkipLines(SkipsBeforeAux2);
    if (!ColonField(header.Aux2)) return;
    stream_.SkipLines(SkipsBeforeData);
}

// A colon search, then the word after it; false when the file ends first or the word is too
// long.
bool ScanReader::ColonField(std::string& field) {
    return stream_.FindColon() && Field(field);
}

bool ScanReader::Field(std::string& field) {
    const std::string_view word = stream_.NextWord(HeaderWordLimit);
    if (word.size() > HeaderWordLimit) {
        problem_ = "its header holds a word of more than " + std::to_string(HeaderWordLimit) +
                   " bytes, which no scan file has";
        return false;
    }
    field += word;
    return true;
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
        if (!stream_.NextNumber(potential)) break;
        // Every pair but the first starts a line, and its current stands on that line.
        const bool starts_line = count == 0 || stream_.LineFeedBeforeNumber();
        if (!stream_.NextNumber(current)) {
            // A potential alone at the end: the file was cut short of a pair, which is left out.
            // A word that is not a number is warned of on its own.
            if (!stream_.LastNonNumber()) irregular_data_ = true;
            break;
        }
        if (!starts_line || stream_.LineFeedBeforeNumber()) irregular_data_ = true;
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

// The pairs after a full set of points, counted as the data section would have read them.
std::uint64_t ScanReader::CountRemainingPairs() {
    std::uint64_t pairs = 0;
    double ignored = 0.0;
    while (stream_.NextNumber(ignored) && stream_.NextNumber(ignored)) ++pairs;
    return pairs;
}

// The line of a word that ended the data section is found only here, so that the reading loop
// counts no lines.
void ScanReader::NoteWhatWasLeftOut(const std::string& path, int count) {
    const std::uint64_t more = count == MaxScanPoints ? CountRemainingPairs() : 0;
    if (!stream_.Problem().empty()) return;
    const bool changed = stream_.ChangedSinceOpen();
    if (const auto& word = stream_.LastNonNumber()) {
        warnings_.push_back(DataEndWarning(path, *word, stream_.LineAt(word->offset)));
    }
    if (more > 0) {
        warnings_.push_back("The scan file " + QuotedName(path) + " holds " +
                            std::to_string(count + more) + " points; only the first " +
                            std::to_string(MaxScanPoints) + " were measured.");
    }
    if (changed) {
        warnings_.push_back("The scan file " + QuotedName(path) +
                            " changed while it was read; it was measured as it was read.");
    }
}

}  // namespace kelmarin
