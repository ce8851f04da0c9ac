// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/details_table.h"

#include <array>
#include <charconv>
#include <string>

namespace kelmarin {
namespace {

// Turns file records into CSV rows of 22 columns and gathers them in memory on their way to the
// output file. DetailsRow joins the fields through Append, which quotes them, and adds bare commas
// where columns stay empty, so each of its branches has to match the columns of DetailsHeader.
// WriteLine ends the rows and passes full blocks to Flush. Once file_ is not open, further rows
// are dropped and Close does nothing.
constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t BlockSize = 64 * 1024;

std::string Boolean(bool value) {
    return value ? "true" : "false";
}

std::string Integer(int value) {
    return std::to_string(value);
}

// How the measurement chose a point.
std::string HowFound(bool found, int index) {
    if (found) return "falling step";
    return index == NoChoiceIndex ? "no point" : "fallback";
}

void Append(std::string& row, std::string_view field) {
    // An empty row means no field came before, so the first field must not be empty or its comma
    // would be lost; here it is the list position.
    if (!row.empty()) row += ',';
    row += CsvField(field);
}

}  // namespace

std::string CsvField(std::string_view text) {
    // Quotes inside are doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string ExactNumber(double value) {
    // The shortest form of a double takes at most 24 characters, such as -2.2250738585072014e-308.
    // to_chars writes no terminating null, so the length comes from result.ptr.
    std::array<char, 32> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string DetailsHeader() {
    return "position,file,sample,replicate,kept,label,date,time,aux1,aux2,points,"
           "max_potential,max_current,max_found,min_potential,min_current,min_found,"
           "peak_height,status,avg,sd,se";
}

std::string DetailsRow(const FileRecord& record, bool measured) {
    std::string row;
    for (const std::string& field :
         {Integer(record.ListPosition), record.Name, Integer(record.Sample),
          Integer(record.ReplicatePosition), Boolean(record.Kept),
          record.IsScan ? record.Header.FileLabel : std::string(NotScanDataFile)}) {
        Append(row, field);
    }
    // Six fields are in place and 16 of the 22 columns remain, one comma for each.
    if (!record.IsScan) return row + std::string(16, ',');

    const ScanHeader& header = record.Header;
    const PeakResult& peak = record.Peak;
    for (const std::string* field : {&header.Date, &header.Time, &header.Aux1, &header.Aux2})
        Append(row, *field);
    Append(row, Integer(record.PointCount));
    if (measured) {
        for (const std::string& field :
             {ExactNumber(peak.MaxPotential), ExactNumber(peak.MaxCurrent),
              HowFound(peak.MaxFound, peak.MaxIndex), ExactNumber(peak.MinPotential),
              ExactNumber(peak.MinCurrent), HowFound(peak.MinFound, peak.MinIndex)}) {
            Append(row, field);
        }
    } else {
        // Six columns, as in the other branch: two empty numbers and a note, for the maximum and
        // then the minimum.
        row += ",,,not measured,,,not measured";
    }
    Append(row, ExactNumber(peak.PeakHeight));
    // Without the blank that keeps the report's columns.
    Append(row, record.Status == "OK " ? "OK" : record.Status);
    if (record.Statistics) {
        for (double value :
             {record.Statistics->Average, record.Statistics->Deviation, record.Statistics->Error}) {
            Append(row, ExactNumber(value));
        }
    } else {
        row += ",,,";
    }
    return row;
}

DetailsTable::DetailsTable(const std::string& path, bool measured) : measured_(measured) {
    if (!file_.Open(path)) {
        NoteProblem();
        return;
    }
    WriteLine(DetailsHeader());
}

void DetailsTable::Add(const FileRecord& record) {
    WriteLine(DetailsRow(record, measured_));
}

void DetailsTable::Close(bool completed) {
    if (!file_.IsOpen()) return;
    if (!completed) {
        file_.Discard();
        return;
    }
    Flush();
    // Flush may have met a failed write, so the file is asked again whether it is open before it
    // takes its name.
    if (file_.IsOpen() && !file_.Commit()) NoteProblem();
}

void DetailsTable::WriteLine(const std::string& line) {
    if (!file_.IsOpen()) return;
    pending_ += line;
    pending_ += LineEnd;
    if (pending_.size() >= BlockSize) Flush();
}

void DetailsTable::Flush() {
    if (!file_.Write(pending_)) NoteProblem();
    // Cleared after a failed write too: those rows are not tried again.
    pending_.clear();
}

void DetailsTable::NoteProblem() {
    if (file_.Problem()) problems_.push_back(*file_.Problem());
}

}  // namespace kelmarin
