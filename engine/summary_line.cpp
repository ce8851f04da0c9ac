// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/summary_line.h"

#include <string_view>

#include "engine/number_format.h"

namespace kelmarin {
namespace {

// Builds a scan file's report line from two parts that join without a separator, because each
// header field and each of the three peak columns ends in the same gap. After them come the
// sample's statistics, or blanks where the record has none, and the status closes the line.
constexpr std::string_view FieldGap = "   ";
// As wide as the three statistics with their blanks.
constexpr std::string_view NoStatistics = "                  ";

}  // namespace

std::string SummaryLine(const FileRecord& record) {
    return SummaryFields(record.Header) + SummaryMeasurement(record);
}

std::string SummaryFields(const ScanHeader& header) {
    std::string fields;
    for (const std::string* field :
         {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2}) {
        fields += *field;
        fields += FieldGap;
    }
    return fields;
}

std::string SummaryMeasurement(const FileRecord& record) {
    const PeakResult& peak = record.Peak;
    std::string columns;
    AppendReportedText(columns, peak.MinPotential);
    columns += FieldGap;
    AppendReportedText(columns, peak.MaxPotential);
    columns += FieldGap;
    AppendReportedText(columns, peak.PeakHeight);
    columns += FieldGap;
    if (const auto& statistics = record.Statistics) {
        columns += statistics->AverageText + " " + statistics->DeviationText + " " +
                   statistics->ErrorText + " ";
    } else {
        // Blanks rather than nothing, so that the status after them keeps its column on lines
        // without statistics.
        columns += NoStatistics;
    }
    columns += record.Status;
    return columns;
}

}  // namespace kelmarin
