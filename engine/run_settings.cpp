// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/run_settings.h"

#include <utility>

namespace kelmarin {

// Turns the typed settings into one value for a run. The counts and the scan settings convert
// independently, while the chosen analytes decide whether the peak smoothing is converted and
// which quantities are used by default.
RunSettings ConvertRunSettings(const AnalysisSettings& settings, std::string_view decimal_separator,
                               std::shared_ptr<const QuantityList> quantities) {
    RunSettings converted;
    converted.Texts = settings;
    converted.Replicates = ConvertInteger(settings.ReplicatesText, SettingName::Replicates);
    converted.Omit = ConvertInteger(settings.OmitText, SettingName::Omit);
    converted.SmoothingNumber = ConvertInteger(settings.SmoothingText, SettingName::Smoothing);
    converted.Scan = ConvertScanSettings(settings, decimal_separator);
    AnalyteChoice choice = ChooseAnalytes(settings, decimal_separator);
    converted.NeedsPeaksTable = choice.NeedsPeaksTable();
    if (AnyBaseline(choice.Analytes)) {
        std::string problem;
        // The smoothing text is looked at only when a baseline needs it; a bad one adds a problem
        // and leaves PeakCurrent at its default.
        if (const auto smoothing = ConvertPeakSmoothing(settings.PeakSmoothing, problem))
            converted.PeakCurrent = *smoothing;
        else
            choice.Problems.push_back(
                "The baselines are measured on the moving average: " + problem + ".");
    }
    // This reads choice.Analytes, so it has to come before the next statement moves them away.
    if (!quantities) quantities = QuantitiesFor(choice.Analytes);
    converted.Analytes = std::make_shared<const std::vector<Analyte>>(std::move(choice.Analytes));
    converted.AnalyteProblems = std::move(choice.Problems);
    converted.Quantities = std::move(quantities);
    converted.Jobs = settings.Jobs;
    return converted;
}

}  // namespace kelmarin
