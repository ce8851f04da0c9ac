// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/peaks_table.h"

#include <algorithm>

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "engine/scan_steps.h"

namespace kelmarin {
namespace {

constexpr std::string_view LineEnd = "\r\n";
// After the analyte's name: its windows and chosen points, then a column per quantity, the
// status, and AVG, SD and SE per quantity.
constexpr int PointColumns = 8;
constexpr const char* StatisticNames[] = {"avg_", "sd_", "se_"};

// The columns up to the status (a quantity's note among them), and those with the statistics
// after it.
int ValueColumns(const QuantityList& quantities) {
    const auto notes =
        std::count_if(quantities.begin(), quantities.end(),
                      [](const Quantity& quantity) { return !quantity.NoteKey.empty(); });
    return PointColumns + static_cast<int>(quantities.size() + notes) + 1;
}
int MeasurementColumns(const QuantityList& quantities) {
    return ValueColumns(quantities) + 3 * static_cast<int>(quantities.size());
}

// A plain decimal number, as a spreadsheet reads one: sign, digits with at most one point,
// and an exponent. Not "inf" or "nan", which a spreadsheet would take for a name.
bool PlainNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

// A NaN carries no sign worth showing: "-nan" would read as a formula to a spreadsheet and as
// a value to no one.
template <class Number>
std::string ShortestText(Number value) {
    if (std::isnan(value)) return "nan";
    std::array<char, 48> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// How the measurement chose a point.
std::string_view HowFound(bool found, int index) {
    if (found) return "falling step";
    return index == NoChoiceIndex ? "no point" : "fallback";
}

// Appends fields to a row, each after a comma but the row's first.
class Row {
public:
    explicit Row(std::string& out) : out_(out) {}

    void Add(std::string_view field) {
        Separate();
        out_ += CsvField(SpreadsheetSafe(field));
    }
    // A number as ExactNumber writes it holds nothing to quote. Only a plain number may start
    // with "-": "-inf" is guarded like any text a spreadsheet would run ("'-inf"), while "inf"
    // and "nan" start with nothing it runs and read back as numbers with the csv module.
    void Number(std::string_view text) {
        Separate();
        out_ += SpreadsheetSafe(text);
    }
    void Add(const std::optional<double>& value) { Number(value ? ExactNumber(*value) : ""); }
    void Empty(int count) {
        for (int k = 0; k < count; ++k) Add("");
    }
    void End() { out_ += LineEnd; }

private:
    void Separate() {
        if (!first_) out_ += ',';
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
};

void AddFileFields(Row& row, const FileRecord& record) {
    row.Add(std::to_string(record.ListPosition));
    row.Add(record.Name);
    row.Add(std::to_string(record.Sample));
    row.Add(std::to_string(record.ReplicatePosition));
    row.Add(record.Kept ? "true" : "false");
    if (!record.IsScan) {
        row.Add(NotScanDataFile);
        row.Empty(5);
        return;
    }
    const ScanHeader& header = record.Header;
    for (const std::string* field :
         {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2})
        row.Add(*field);
    row.Add(std::to_string(record.PointCount));
}

void AddStatistics(Row& row, const SampleStatistics* statistics) {
    if (!statistics) return row.Empty(3);
    for (double value : {statistics->Average, statistics->Deviation, statistics->Error})
        row.Number(ExactNumber(value));
}

// A side where a fallback chose no point has no potential or current of its own: oxygen shows
// the end marker's slot, as the summary report does, and any other analyte shows nothing, so that
// 666 never reads as one of its currents.
void AddPoint(Row& row, const Analyte& analyte, float potential, float current, bool found,
              int index) {
    if (!found && index == NoChoiceIndex && !analyte.IsOxygen) {
        row.Empty(2);
    } else {
        row.Number(ExactNumber(potential));
        row.Number(ExactNumber(current));
    }
    row.Add(HowFound(found, index));
}

void AddMeasurement(Row& row, const Analyte& analyte, const AnalyteValue& value,
                    const QuantityList& quantities) {
    const PeakResult& peak = value.Peak;
    row.Number(ExactNumber(analyte.Vi));
    row.Number(ExactNumber(analyte.Vf));
    AddPoint(row, analyte, peak.MaxPotential, peak.MaxCurrent, peak.MaxFound, peak.MaxIndex);
    AddPoint(row, analyte, peak.MinPotential, peak.MinCurrent, peak.MinFound, peak.MinIndex);
    for (std::size_t q = 0; q < quantities.size(); ++q) {
        row.Add(value.Of(q));
        if (!quantities[q].NoteKey.empty()) row.Add(quantities[q].Note(analyte));
    }
    // Without the blank that keeps the summary report's columns.
    const std::string_view status = PeakStatus(peak);
    row.Add(status == "OK " ? "OK" : status);
}

}  // namespace

std::string SpreadsheetSafe(std::string_view text) {
    constexpr std::string_view FormulaStarts = "=+-@\t\r";
    if (text.empty() || FormulaStarts.find(text.front()) == std::string_view::npos ||
        PlainNumber(text)) {
        return std::string(text);
    }
    return "'" + std::string(text);
}

std::string CsvField(std::string_view text) {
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
    return ShortestText(value);
}

std::string ExactNumber(float value) {
    return ShortestText(value);
}

std::string PeaksTableHeader(const QuantityList& quantities) {
    std::string header =
        "position,file,sample,replicate,kept,label,date,time,aux1,aux2,points,analyte,"
        "vi_V,vf_V,max_potential_V,max_current_nA,max_found,min_potential_V,min_current_nA,"
        "min_found";
    for (const Quantity& quantity : quantities) {
        header += "," + quantity.Column();
        if (!quantity.NoteKey.empty()) header += "," + quantity.NoteKey;
    }
    header += ",status";
    for (const Quantity& quantity : quantities) {
        for (const char* statistic : StatisticNames)
            header += std::string(",") + statistic + quantity.Column();
    }
    return header + ",left_out,flags,sample_flags,counted" + std::string(LineEnd);
}

void AppendPeaksRows(std::string& out, const FileRecord& record, const LeaveOut& leave_out) {
    const std::vector<Analyte>* analytes = record.Analytes.get();
    const QuantityList& quantities = record.QuantityListOf();
    if (!analytes || analytes->empty()) {
        Row row(out);
        AddFileFields(row, record);
        row.Empty(1 + MeasurementColumns(quantities));
        row.Add("");
        row.Add(record.IsScan ? FlagCodes(record.Check.Flags) : "");
        row.Empty(2);
        row.End();
        return;
    }
    for (std::size_t k = 0; k < analytes->size(); ++k) {
        const Analyte& analyte = (*analytes)[k];
        Row row(out);
        AddFileFields(row, record);
        row.Add(analyte.Name);
        const bool measured = record.IsScan && k < record.Values.size();
        if (measured) {
            AddMeasurement(row, analyte, record.Values[k], quantities);
        } else {
            row.Empty(ValueColumns(quantities));
        }
        const AnalyteStatistics* statistics = nullptr;
        if (k < record.StatisticsByAnalyte.size() && record.StatisticsByAnalyte[k])
            statistics = &*record.StatisticsByAnalyte[k];
        for (std::size_t q = 0; q < quantities.size(); ++q)
            AddStatistics(row, statistics ? statistics->Of(q) : nullptr);
        if (k < record.LeftOutByAnalyte.size()) {
            row.Add(std::to_string(record.LeftOutByAnalyte[k]));
        } else {
            row.Add(statistics ? "0" : "");
        }
        row.Add(record.IsScan ? FlagCodes(record.FlagsOf(k)) : "");
        row.Add(k < record.SampleFlags.size() ? FlagCodes(record.SampleFlags[k]) : "");
        if (measured) {
            const bool counted =
                record.Kept && record.Values[k].Height() && !LeftOutBy(leave_out, record, k);
            row.Add(counted ? "true" : "false");
        } else {
            row.Add("");
        }
        row.End();
    }
}

std::string PeaksTable(const std::vector<FileRecord>& records, const LeaveOut& leave_out) {
    std::string table = PeaksTableHeader(records.empty() ? *StandardQuantities()
                                                         : records.front().QuantityListOf());
    if (!leave_out.Any()) {
        for (const FileRecord& record : records) AppendPeaksRows(table, record);
        return table;
    }
    // A sample's records run up to the one completing it, which carries the sample's flags.
    std::vector<FileRecord> sample;
    for (const FileRecord& record : records) {
        if (!sample.empty() && sample.back().Sample != record.Sample) sample.clear();
        sample.push_back(record);
        AppendPeaksRows(table,
                        record.SampleFlags.empty() ? record : RecountedRecord(sample, leave_out),
                        leave_out);
    }
    return table;
}

}  // namespace kelmarin
