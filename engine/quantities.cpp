// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quantities.h"

#include <utility>

namespace kelmarin {
namespace {

// A falling step may end on the last slot; only a fallback leaves a side without a choice.
bool BothSidesChosen(const PeakResult& peak) {
    // The index alone cannot decide: a side at NoChoiceIndex still counts as chosen when its Found
    // flag is set, and is without a choice when it is not.
    return (peak.MaxFound || peak.MaxIndex != NoChoiceIndex) &&
           (peak.MinFound || peak.MinIndex != NoChoiceIndex);
}

// Oxygen keeps the summary report's rule: a fallback that chooses no point enters the end
// marker's current. Any other analyte then has no height.
std::optional<double> Height(const QuantityInputs& inputs) {
    if (inputs.Of.IsOxygen || BothSidesChosen(inputs.Peak)) return inputs.Peak.PeakHeight;
    return std::nullopt;
}

// Of the height above the baseline where the analyte has one, of the height otherwise.
std::optional<double> ConcentrationOfHeight(const QuantityInputs& inputs) {
    // An analyte with a baseline but no peak above it gets no concentration; it does not fall back
    // to the ordinary height. The conditional yields a temporary optional, which the const
    // reference keeps alive until the function returns. Earlier must already hold the height, so
    // height has to precede concentration in the list.
    const std::optional<double>& height =
        inputs.Of.Baseline ? (inputs.Baseline ? inputs.Baseline->Height : std::nullopt)
                           : inputs.Earlier[HeightQuantity];
    if (!height || !inputs.Of.Calibrated) return std::nullopt;
    return Concentration(*height, *inputs.Of.Calibrated);
}

// Builds an entry whose value is read straight from one field of BaselinePeak, chosen by the
// member pointer that Compute captures. Check and Note stay empty here, and calling an empty
// std::function throws, so code that uses them has to test them first.
Quantity BaselineQuantity(std::string key, std::string column_unit, std::string name,
                          std::string unit, std::optional<double> BaselinePeak::*member) {
    Quantity quantity;
    quantity.Key = std::move(key);
    quantity.ColumnUnit = std::move(column_unit);
    quantity.Name = std::move(name);
    quantity.Unit = std::move(unit);
    quantity.Yields = [](const Analyte& analyte) { return analyte.Baseline.has_value(); };
    quantity.Compute = [member](const QuantityInputs& inputs) -> std::optional<double> {
        if (!inputs.Baseline) return std::nullopt;
        return inputs.Baseline->*member;
    };
    return quantity;
}

// Below three times the noise, a peak cannot be told from it.
constexpr double DetectableSignalToNoise = 3.0;

QuantityList MakeBaselineQuantities() {
    // A copy, so the shared standard list stays unchanged. The entries are appended in a fixed
    // order: potential lands at index 2 and height at 3, which PeakHeightQuantity must match.
    QuantityList list = *StandardQuantities();
    list.push_back(
        BaselineQuantity("peak_potential", "V", "peak potential", "V", &BaselinePeak::Potential));
    list.push_back(
        BaselineQuantity("peak_height", "nA", "peak height", "nA", &BaselinePeak::Height));
    list.push_back(BaselineQuantity("peak_area", "nA_V", "peak area", "nA·V", &BaselinePeak::Area));
    list.push_back(BaselineQuantity("peak_width", "V", "peak width", "V", &BaselinePeak::Width));
    list.push_back(BaselineQuantity("noise", "nA", "noise", "nA", &BaselinePeak::Noise));
    // The reference stays valid because nothing is appended after it; a later push_back could
    // reallocate the list and leave it dangling.
    Quantity& ratio = list.emplace_back(BaselineQuantity("signal_to_noise", "", "signal to noise",
                                                         "", &BaselinePeak::SignalToNoise));
    ratio.Check = [](double value) {
        // A ratio of 2.9 is flagged and 3.0 is not. A NaN compares false and gets no flag here.
        return value < DetectableSignalToNoise ? QualityFlags{QualityFlag::BelowDetection}
                                               : QualityFlags{};
    };
    ratio.NoteKey = "baseline";
    ratio.Note = [](const Analyte& analyte) {
        return analyte.Baseline ? std::string(BaselineMethodName(analyte.Baseline->Method))
                                : std::string();
    };
    return list;
}

QuantityList MakeStandardQuantities() {
    // Both slots exist from the start and are filled through the named indices, so their positions
    // agree with the constants other code uses.
    QuantityList list(2);
    Quantity& height = list[HeightQuantity];
    height.Key = height.Name = "height";
    height.ColumnUnit = height.Unit = "nA";
    height.Yields = [](const Analyte&) { return true; };
    height.Compute = Height;
    height.Check = [](double value) {
        return value < 0.0 ? QualityFlags{QualityFlag::NegativeHeight} : QualityFlags{};
    };
    Quantity& concentration = list[ConcentrationQuantity];
    concentration.Key = concentration.Name = "concentration";
    concentration.ColumnUnit = "uM";
    // The windows show the micro sign, while the column unit above keeps to ASCII and gives
    // "concentration_uM".
    concentration.Unit = "\u00b5M";
    concentration.Yields = [](const Analyte& analyte) { return analyte.Calibrated.has_value(); };
    concentration.Compute = ConcentrationOfHeight;
    return list;
}

}  // namespace

std::shared_ptr<const QuantityList> StandardQuantities() {
    // Built on the first call, once even if several threads arrive together, and then shared;
    // being const, it can be read by all its holders.
    static const auto standard = std::make_shared<const QuantityList>(MakeStandardQuantities());
    return standard;
}

std::shared_ptr<const QuantityList> BaselineQuantities() {
    static const auto list = std::make_shared<const QuantityList>(MakeBaselineQuantities());
    return list;
}

std::shared_ptr<const QuantityList> QuantitiesFor(const std::vector<Analyte>& analytes) {
    return AnyBaseline(analytes) ? BaselineQuantities() : StandardQuantities();
}

std::vector<std::optional<double>> ComputeQuantities(const QuantityList& quantities,
                                                     const QuantityInputs& inputs) {
    std::vector<std::optional<double>> values;
    values.reserve(quantities.size());
    for (const Quantity& quantity : quantities) {
        // Made anew each turn, as a span keeps the length it was made with: at concentration,
        // index 1, it holds the height alone. Whatever the caller put in inputs.Earlier is not
        // used.
        const QuantityInputs earlier{inputs.Scan, inputs.Of, inputs.Peak, values, inputs.Baseline};
        // A quantity the analyte does not yield still takes its slot, so that values[k] belongs to
        // quantities[k].
        values.push_back(quantity.Yields(inputs.Of) ? quantity.Compute(earlier) : std::nullopt);
    }
    return values;
}

std::string Capitalised(const std::string& name) {
    std::string heading = name;
    // Only the letters a to z change; an empty name, or one starting with any other byte, comes
    // back as it was.
    if (!heading.empty() && heading.front() >= 'a' && heading.front() <= 'z')
        heading.front() = static_cast<char>(heading.front() - 'a' + 'A');
    return heading;
}

}  // namespace kelmarin
