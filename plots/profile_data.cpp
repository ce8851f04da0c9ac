// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/profile_data.h"

#include <algorithm>
#include <charconv>
#include <limits>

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

}  // namespace

double ReportedValue(double value) {
    return ReadReported(ReportedText(value));
}

Profile ProfileOfRun(const std::vector<FileRecord>& records) {
    Profile profile;
    for (const FileRecord& record : records) {
        if (!record.Statistics) continue;
        const SampleStatistics& statistics = *record.Statistics;
        ProfileSample sample;
        sample.Sample = record.Sample;
        sample.Aux1 = record.Header.Aux1;
        sample.Average = ReadReported(statistics.AverageText);
        sample.Deviation = ReadReported(statistics.DeviationText);
        sample.Error = ReadReported(statistics.ErrorText);
        for (double kept : statistics.Kept) sample.Kept.push_back(ReportedValue(kept));
        sample.Position = sample.Sample;
        profile.Samples.push_back(std::move(sample));
    }
    // Aux1 is a header word: a depth or a station's name, as the instrument was told.
    profile.ByAux1 = !profile.Samples.empty() &&
                     std::all_of(profile.Samples.begin(), profile.Samples.end(),
                                 [](const ProfileSample& s) { return ParseFloat(s.Aux1, "."); });
    if (profile.ByAux1) {
        for (ProfileSample& sample : profile.Samples)
            sample.Position = *ParseFloat(sample.Aux1, ".");
    }
    return profile;
}

}  // namespace kelmarin
