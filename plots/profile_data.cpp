// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_data.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/number_format.h"
#include "engine/number_text.h"

namespace kelmarin {
namespace {

// A report number read back; "nan" and "inf" as what they say.
double ReadReported(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

const std::vector<Analyte>* AnalytesOf(const std::vector<FileRecord>& records) {
    for (const FileRecord& record : records) {
        if (record.Analytes) return record.Analytes.get();
    }
    return nullptr;
}

std::optional<std::size_t> PlaceOf(const std::vector<Analyte>& analytes, std::string_view name) {
    for (std::size_t k = 0; k < analytes.size(); ++k) {
        if (analytes[k].Name == name) return k;
    }
    return std::nullopt;
}

// The statistics a profile of the analyte at `place` shows on `record`, if it has them.
const SampleStatistics* StatisticsAt(const FileRecord& record, std::size_t place,
                                     bool concentrations) {
    if (place >= record.StatisticsByAnalyte.size() || !record.StatisticsByAnalyte[place])
        return nullptr;
    const AnalyteStatistics& statistics = *record.StatisticsByAnalyte[place];
    if (!concentrations) return &statistics.Height;
    return statistics.Concentration ? &*statistics.Concentration : nullptr;
}

ProfileSample SampleOf(const FileRecord& record, const SampleStatistics& statistics) {
    ProfileSample sample;
    sample.Sample = record.Sample;
    sample.Aux1 = record.Header.Aux1;
    sample.Average = ReadReported(statistics.AverageText);
    sample.Deviation = ReadReported(statistics.DeviationText);
    sample.Error = ReadReported(statistics.ErrorText);
    for (double kept : statistics.Kept) sample.Kept.push_back(ReportedValue(kept));
    sample.Position = sample.Sample;
    return sample;
}

// Aux1 is a header word: a depth or a station's name, as the instrument was told.
void PlaceSamples(Profile& profile) {
    profile.ByAux1 = !profile.Samples.empty() &&
                     std::all_of(profile.Samples.begin(), profile.Samples.end(),
                                 [](const ProfileSample& s) { return ParseFloat(s.Aux1, "."); });
    if (!profile.ByAux1) return;
    for (ProfileSample& sample : profile.Samples) sample.Position = *ParseFloat(sample.Aux1, ".");
}

// The heights of oxygen the plot report writes.
Profile OxygenHeights(const std::vector<FileRecord>& records) {
    Profile profile;
    for (const FileRecord& record : records) {
        if (record.Statistics) profile.Samples.push_back(SampleOf(record, *record.Statistics));
    }
    PlaceSamples(profile);
    return profile;
}

Profile ProfileAt(const std::vector<FileRecord>& records, const Analyte& analyte,
                  std::size_t place) {
    Profile profile;
    profile.Analyte = analyte.Name;
    profile.Concentrations = analyte.Calibrated.has_value();
    for (const FileRecord& record : records) {
        if (const SampleStatistics* statistics =
                StatisticsAt(record, place, profile.Concentrations)) {
            profile.Samples.push_back(SampleOf(record, *statistics));
        }
    }
    PlaceSamples(profile);
    return profile;
}

}  // namespace

double ReportedValue(double value) {
    return ReadReported(ReportedText(value));
}

bool HasStatistics(const FileRecord& record) {
    return record.Statistics ||
           std::any_of(record.StatisticsByAnalyte.begin(), record.StatisticsByAnalyte.end(),
                       [](const std::optional<AnalyteStatistics>& s) { return s.has_value(); });
}

std::vector<Analyte> ProfileAnalytes(const std::vector<FileRecord>& records) {
    std::vector<Analyte> shown;
    const std::vector<Analyte>* analytes = AnalytesOf(records);
    if (analytes == nullptr) return shown;
    for (std::size_t k = 0; k < analytes->size(); ++k) {
        const bool concentrations = (*analytes)[k].Calibrated.has_value();
        if (std::any_of(records.begin(), records.end(), [&](const FileRecord& record) {
                return StatisticsAt(record, k, concentrations) != nullptr;
            })) {
            shown.push_back((*analytes)[k]);
        }
    }
    return shown;
}

Profile ProfileOfRun(const std::vector<FileRecord>& records) {
    return ProfileOf(records, OxygenName);
}

Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name) {
    const std::vector<Analyte>* analytes = AnalytesOf(records);
    const std::optional<std::size_t> place =
        analytes ? PlaceOf(*analytes, name) : std::optional<std::size_t>();
    // Oxygen in nA is the plot report's, whether or not the run measured it.
    if (name == OxygenName && (!place || !(*analytes)[*place].Calibrated))
        return OxygenHeights(records);
    if (!place) {
        Profile none;
        none.Analyte = name;
        return none;
    }
    return ProfileAt(records, (*analytes)[*place], *place);
}

}  // namespace kelmarin
