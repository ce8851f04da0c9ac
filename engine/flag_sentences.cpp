// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/flag_sentences.h"

#include <algorithm>
#include <vector>

#include "engine/number_format.h"
#include "engine/peaks_table.h"
#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

// Quoted as a file name is, and cut: a sentence names every flagged analyte, and a run keeps
// a thousand sentences, so a name of any length must cost no more than a short one.
std::string AnalyteName(const FileRecord& record, std::size_t k) {
    return QuotedName(ShownName((*record.Analytes)[k].Name));
}

// Adding zero turns the -0 of an inverted 0 into 0.
std::string Potential(double value) {
    return ExactNumber(static_cast<float>(value) + 0.0f);
}

// Where the scan lies and where the windows were looked for, on both scales.
std::string WindowSpan(const FileRecord& record, const Analyte& analyte) {
    // Without points the span would read "from 0 to 0 V", as if the scan lay at 0.
    if (record.PointCount == 0) return " (the file holds no data points)";
    const ScanCheck& check = record.Check;
    return " (the file's potentials run from " + Potential(-check.HighestPotential) + " to " +
           Potential(-check.LowestPotential) +
           " V; Vi and Vf are typed with the sign inverted, "
           "so that Vi " +
           ExactNumber(analyte.Vi) + " and Vf " + ExactNumber(analyte.Vf) + " stand for " +
           Potential(-static_cast<double>(analyte.Vi)) + " and " +
           Potential(-static_cast<double>(analyte.Vf)) + " V in the file)";
}

// The span stands right after the last window flag, which it explains.
std::string AnalyteFlags(const FileRecord& record, std::size_t k) {
    const QualityFlags flags = record.Values[k].Flags;
    const QualityFlag last_window = flags.Has(QualityFlag::VfWindowEmpty)
                                        ? QualityFlag::VfWindowEmpty
                                        : QualityFlag::ViWindowEmpty;
    std::string text = AnalyteName(record, k) + ": ";
    const std::vector<QualityFlag> list = flags.List();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += "; ";
        text += FlagMeaning(list[i]);
        if (list[i] == last_window) text += WindowSpan(record, (*record.Analytes)[k]);
    }
    return text;
}

void Join(std::string& text, const std::string& part) {
    if (!text.empty()) text += "; ";
    text += part;
}

}  // namespace

bool FileFlagged(const FileRecord& record) {
    return record.IsScan &&
           (record.Check.Flags.Any() ||
            std::any_of(record.Values.begin(), record.Values.end(),
                        [](const AnalyteValue& value) { return value.Flags.Any(); }));
}

bool SampleFlagged(const FileRecord& completing) {
    return std::any_of(completing.SampleFlags.begin(), completing.SampleFlags.end(),
                       [](QualityFlags flags) { return flags.Any(); });
}

std::optional<std::string> FileFlagSentence(const FileRecord& record) {
    if (!FileFlagged(record)) return std::nullopt;
    std::string flags;
    if (record.Check.Flags.Any()) Join(flags, FlagMeanings(record.Check.Flags));
    for (std::size_t k = 0; k < record.Values.size(); ++k) {
        if (record.Values[k].Flags.Any()) Join(flags, AnalyteFlags(record, k));
    }
    if (flags.empty()) return std::nullopt;
    return "The scan file " + QuotedName(record.Name) + " is flagged: " + flags + ".";
}

std::optional<std::string> SampleFlagSentence(const FileRecord& completing) {
    if (!SampleFlagged(completing)) return std::nullopt;
    std::string flags;
    for (std::size_t k = 0; k < completing.SampleFlags.size(); ++k) {
        if (completing.SampleFlags[k].Any())
            Join(flags,
                 AnalyteName(completing, k) + ": " + FlagMeanings(completing.SampleFlags[k]));
    }
    if (flags.empty()) return std::nullopt;
    return "Sample " + std::to_string(completing.Sample) + ", completed by " +
           QuotedName(completing.Name) + ", is flagged: " + flags + ".";
}

std::optional<std::string> RunFlagSentence(QualityFlags flags, int replicates, int omit_count) {
    if (!flags.Has(QualityFlag::NoStatistics)) return std::nullopt;
    return "With a replicate count of " + std::to_string(replicates) +
           " per sample and an omit count of " + std::to_string(omit_count) +
           ", fewer than two replicates are left to average: no sample gets statistics.";
}

}  // namespace kelmarin
