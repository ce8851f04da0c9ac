// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quantities.h"

namespace kelmarin {
namespace {

// A falling step may end on the last slot; only a fallback leaves a side without a choice.
bool BothSidesChosen(const PeakResult& peak) {
    return (peak.MaxFound || peak.MaxIndex != NoChoiceIndex) &&
           (peak.MinFound || peak.MinIndex != NoChoiceIndex);
}

// Oxygen keeps the summary report's rule: a fallback that chooses no point enters the end
// marker's current. Any other analyte then has no height.
std::optional<double> Height(const QuantityInputs& inputs) {
    if (inputs.Of.IsOxygen || BothSidesChosen(inputs.Peak)) return inputs.Peak.PeakHeight;
    return std::nullopt;
}

std::optional<double> ConcentrationOfHeight(const QuantityInputs& inputs) {
    const std::optional<double>& height = inputs.Earlier[HeightQuantity];
    if (!height || !inputs.Of.Calibrated) return std::nullopt;
    return Concentration(*height, *inputs.Of.Calibrated);
}

QuantityList MakeStandardQuantities() {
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
    concentration.Unit = "\u00b5M";
    concentration.Yields = [](const Analyte& analyte) { return analyte.Calibrated.has_value(); };
    concentration.Compute = ConcentrationOfHeight;
    return list;
}

}  // namespace

std::shared_ptr<const QuantityList> StandardQuantities() {
    static const auto standard = std::make_shared<const QuantityList>(MakeStandardQuantities());
    return standard;
}

std::vector<std::optional<double>> ComputeQuantities(const QuantityList& quantities,
                                                     const QuantityInputs& inputs) {
    std::vector<std::optional<double>> values;
    values.reserve(quantities.size());
    for (const Quantity& quantity : quantities) {
        const QuantityInputs earlier{inputs.Scan, inputs.Of, inputs.Peak, values};
        values.push_back(quantity.Yields(inputs.Of) ? quantity.Compute(earlier) : std::nullopt);
    }
    return values;
}

std::string Capitalised(const std::string& name) {
    std::string heading = name;
    if (!heading.empty() && heading.front() >= 'a' && heading.front() <= 'z')
        heading.front() = static_cast<char>(heading.front() - 'a' + 'A');
    return heading;
}

}  // namespace kelmarin
