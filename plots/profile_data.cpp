// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_data.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <optional>

#include "engine/number_format.h"
#include "engine/number_text.h"
#include "engine/sample_recount.h"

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

// The analyte of that name among the run's, or none.
const Analyte* Named(const std::vector<Analyte>* analytes, std::string_view name) {
    if (analytes == nullptr) return nullptr;
    const auto found =
        std::find_if(analytes->begin(), analytes->end(),
                     [name](const Analyte& analyte) { return analyte.Name == name; });
    return found == analytes->end() ? nullptr : &*found;
}

// The statistics of quantity `quantity` a profile of the analyte at `place` shows on `record`,
// if it has them.
const SampleStatistics* StatisticsAt(const FileRecord& record, std::size_t place,
                                     std::size_t quantity) {
    if (place >= record.StatisticsByAnalyte.size() || !record.StatisticsByAnalyte[place])
        return nullptr;
    return record.StatisticsByAnalyte[place]->Of(quantity);
}

// A sample placed by the record that completes it, with `statistics` as the reports write them
// and their kept replicates.
ProfileSample SampleOf(const FileRecord& record, const SampleStatistics& statistics) {
    ProfileSample sample;
    sample.Sample = record.Sample;
    sample.Aux1 = record.Header.Aux1;
    sample.Aux2 = record.Header.Aux2;
    sample.Average = ReadReported(statistics.AverageText);
    sample.Deviation = ReadReported(statistics.DeviationText);
    sample.Error = ReadReported(statistics.ErrorText);
    for (double kept : statistics.Kept) sample.Kept.push_back(ReportedValue(kept));
    sample.Position = sample.Sample;
    return sample;
}

// The header word of `field`, for a field the samples can stand along.
const std::string& FieldOf(const ProfileSample& sample, ProfileAxis field) {
    return field == ProfileAxis::Aux2 ? sample.Aux2 : sample.Aux1;
}

bool AllNumbers(const Profile& profile, ProfileAxis field) {
    return !profile.Samples.empty() &&
           std::all_of(profile.Samples.begin(), profile.Samples.end(),
                       [&](const ProfileSample& s) { return ParseFloat(FieldOf(s, field), "."); });
}

// Aux1 and Aux2 are header words: a depth or a station's name, as the instrument was told. A
// field that is not a number for every sample cannot place them; they then stand at their
// numbers, and the profile says which field was asked for.
void PlaceSamples(Profile& profile, ProfileAxis along) {
    const ProfileAxis field = along == ProfileAxis::Default ? ProfileAxis::Aux1 : along;
    profile.Along = ProfileAxis::Sample;
    if (field == ProfileAxis::Sample) return;
    if (!AllNumbers(profile, field)) {
        if (along != ProfileAxis::Default && !profile.Samples.empty()) profile.NotNumeric = field;
        return;
    }
    profile.Along = field;
    for (ProfileSample& sample : profile.Samples)
        sample.Position = *ParseFloat(FieldOf(sample, field), ".");
}

// The heights of oxygen the plot report writes.
Profile OxygenHeights(const std::vector<FileRecord>& records, const ProfileChoice& choice) {
    Profile profile;
    for (const FileRecord& record : records) {
        if (record.Statistics) profile.Samples.push_back(SampleOf(record, *record.Statistics));
    }
    PlaceSamples(profile, choice.Along);
    return profile;
}

// The kept replicates of each sample with a value of the analyte at `place`, by the record
// that completes the sample.
class KeptReplicates {
public:
    KeptReplicates(const std::vector<FileRecord>& records, std::size_t place) {
        std::vector<const FileRecord*> sample;
        for (const FileRecord& record : records) {
            if (!sample.empty() && sample.back()->Sample != record.Sample) sample.clear();
            if (record.Kept && record.IsScan && place < record.Values.size() &&
                record.Values[place].Height()) {
                sample.push_back(&record);
            }
            by_completing_[&record] = sample;
        }
    }

    const std::vector<const FileRecord*>& Of(const FileRecord* completing) const {
        return by_completing_.at(completing);
    }

private:
    std::map<const FileRecord*, std::vector<const FileRecord*>> by_completing_;
};

ProfileSample SampleOf(const RecountedSample& recounted, const SampleStatistics& statistics,
                       const std::vector<const FileRecord*>& replicates, std::size_t place,
                       std::size_t quantity, const LeaveOut& leave_out) {
    ProfileSample sample = SampleOf(*recounted.Completing, statistics);
    // Every kept replicate, counted or left out, each drawn by whether it is flagged or was
    // unticked.
    sample.Kept.clear();
    sample.IncludesFlagged = recounted.IncludesFlagged;
    for (const FileRecord* replicate : replicates) {
        const AnalyteValue& value = replicate->Values[place];
        const std::optional<double>& shown = value.Of(quantity);
        if (!shown) continue;
        std::vector<double>& group = leave_out.Unticked.count(replicate->ListPosition) != 0
                                         ? sample.Unticked
                                     : replicate->FlagsOf(place).Any() ? sample.Flagged
                                                                       : sample.Kept;
        group.push_back(ReportedValue(*shown));
    }
    return sample;
}

Profile ProfileAt(const std::vector<FileRecord>& records, const Analyte& analyte, std::size_t place,
                  std::size_t quantity, const ProfileChoice& choice) {
    Profile profile;
    profile.Analyte = analyte.Name;
    profile.Quantity = quantity;
    const QuantityList& quantities = records.front().QuantityListOf();
    if (quantity < quantities.size()) profile.Unit = quantities[quantity].Unit;
    const LeaveOut leave_out{choice.LeaveOutFlagged, choice.Unticked};
    profile.FlaggedLeftOut = choice.LeaveOutFlagged;
    const KeptReplicates replicates(records, place);
    for (const RecountedSample& recounted : RecountSamples(records, place, leave_out)) {
        const SampleStatistics* statistics =
            recounted.Statistics ? recounted.Statistics->Of(quantity) : nullptr;
        // Left out of the statistics, so counted whether or not the sample keeps enough.
        profile.LeftOut += recounted.LeftOut;
        profile.Unticked += recounted.Unticked;
        if (!statistics) continue;
        profile.Samples.push_back(SampleOf(recounted, *statistics,
                                           replicates.Of(recounted.Completing), place, quantity,
                                           leave_out));
    }
    PlaceSamples(profile, choice.Along);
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
    const QuantityList& quantities = records.front().QuantityListOf();
    for (std::size_t k = 0; k < analytes->size(); ++k) {
        const std::size_t quantity = ProfiledQuantity(quantities, (*analytes)[k]);
        if (std::any_of(records.begin(), records.end(), [&](const FileRecord& record) {
                return StatisticsAt(record, k, quantity) != nullptr;
            })) {
            shown.push_back((*analytes)[k]);
        }
    }
    return shown;
}

Profile ProfileOfRun(const std::vector<FileRecord>& records, const ProfileChoice& choice) {
    return ProfileOf(records, OxygenName, choice);
}

std::size_t ProfiledQuantity(const QuantityList& quantities, const Analyte& analyte) {
    const bool calibrated = ConcentrationQuantity < quantities.size() &&
                            quantities[ConcentrationQuantity].Yields(analyte);
    if (calibrated) return ConcentrationQuantity;
    // Measured above a baseline: the height above it is the analyte's measurement.
    const bool above = PeakHeightQuantity < quantities.size() &&
                       quantities[PeakHeightQuantity].Key == "peak_height" &&
                       quantities[PeakHeightQuantity].Yields(analyte);
    return above ? PeakHeightQuantity : HeightQuantity;
}

Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name,
                  const ProfileChoice& choice) {
    const Analyte* analyte = Named(AnalytesOf(records), name);
    const std::size_t quantity =
        analyte ? ProfiledQuantity(records.front().QuantityListOf(), *analyte) : HeightQuantity;
    return ProfileOf(records, name, quantity, choice);
}

Profile ProfileOf(const std::vector<FileRecord>& records, std::string_view name,
                  std::size_t quantity, const ProfileChoice& choice) {
    const std::vector<Analyte>* analytes = AnalytesOf(records);
    const Analyte* analyte = Named(analytes, name);
    // Oxygen in nA is the plot report's, whether or not the run measured it: measured, its
    // recount leaving nothing out gives the plot report's statistics.
    if (name == OxygenName && analyte == nullptr) return OxygenHeights(records, choice);
    if (analyte == nullptr) {
        Profile none;
        none.Analyte = name;
        return none;
    }
    return ProfileAt(records, *analyte, static_cast<std::size_t>(analyte - analytes->data()),
                     quantity, choice);
}

}  // namespace kelmarin
