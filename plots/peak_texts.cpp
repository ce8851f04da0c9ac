// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/peak_texts.h"

#include "engine/number_format.h"
#include "engine/quoted_excerpt.h"
#include "plots/qt_conversions.h"

namespace kelmarin {
namespace {

// Every number in these texts passes through here, so plot labels and choice lines share the one
// format of ReportedText.
QString Reported(double value) {
    return Text(ReportedText(value));
}

// Cut, so that a long name neither runs out of the picture nor costs more to lay out than a
// short one.
QString Name(const AnalytePeak& peak) {
    return Text(ShownName(peak.Of.Name));
}

// `name` comes ready cut from the caller. Without a height the text ends at "no point", and a
// concentration is not looked at.
QString ValueText(const AnalytePeak& peak, const QString& name) {
    const AnalyteValue& value = peak.Value;
    if (!value.Height()) return QStringLiteral("%1 no point").arg(name);
    // Both values go into one arg() call, so a "%2" inside an analyte's name is not taken for a
    // placeholder.
    QString text = QStringLiteral("%1 %2 nA").arg(name, Reported(*value.Height()));
    // An analyte with a baseline has the concentration of the height above it, labelled there.
    if (value.Concentration() && !peak.Of.Baseline)
        text += QStringLiteral(" (%1 \u00b5M)").arg(Reported(*value.Concentration()));
    return text;
}

}  // namespace

// A point found by a falling step counts as chosen even at NoChoiceIndex; a fallback counts only
// at another index.
bool Chosen(const PointChoice& point) {
    return point.Index != NoChoiceIndex || point.FromFallingStep;
}

QString StatusText(std::string_view status, const PointChoice& maximum,
                   const PointChoice& minimum) {
    // These ask for a falling step, not for a chosen point: a window with only a fallback point
    // still reads as having none. The maximum belongs to the Vf window and the minimum to Vi, so
    // min true with max false gives "no falling step in the Vf window".
    const bool max = maximum.FromFallingStep;
    const bool min = minimum.FromFallingStep;
    const QString why = max && min ? QStringLiteral("a falling step in both windows")
                        : min      ? QStringLiteral("no falling step in the Vf window")
                        : max      ? QStringLiteral("no falling step in the Vi window")
                                   : QStringLiteral("no falling step in either window");
    return QStringLiteral("Status %1: %2").arg(Text(status).trimmed(), why);
}

QString ChoiceText(const PointChoice& point, const QString& side, const QString& extreme) {
    if (!Chosen(point)) return QStringLiteral("%1 %2: no point chosen").arg(side, extreme);
    // The potential as the summary report writes it, in its Vi and Vf columns.
    return QStringLiteral("%1 %2 at %3 V (%4)")
        .arg(side, extreme, Reported(point.Potential),
             point.FromFallingStep ? QStringLiteral("falling step") : QStringLiteral("fallback"));
}

QString PeakValueText(const AnalytePeak& peak) {
    return ValueText(peak, Name(peak));
}

QString PeakLabelText(const AnalytePeak& peak) {
    return ValueText(peak, Text(ShownName(peak.Of.Name)));
}

// Empty for an analyte set up without a baseline, so a caller can tell that from a baseline that
// could not be fitted.
QString BaselineLabelText(const AnalytePeak& peak) {
    if (!peak.Of.Baseline) return QString();
    const QString method = Text(BaselineMethodName(peak.Of.Baseline->Method));
    const AnalyteValue& value = peak.Value;
    // A missing baseline result and a result without a height both end as "no ... baseline
    // fitted". The reference keeps the conditional's temporary alive to the end of the function.
    const std::optional<double>& height = value.Baseline ? value.Baseline->Height : std::nullopt;
    if (!height) return QStringLiteral("%1 no %2 baseline fitted").arg(Name(peak), method);
    QString text =
        QStringLiteral("%1 %2 nA above its %3 baseline").arg(Name(peak), Reported(*height), method);
    // Reached only with a fitted height; otherwise the concentration appears in neither this text
    // nor ValueText's.
    if (value.Concentration())
        text += QStringLiteral(" (%1 \u00b5M)").arg(Reported(*value.Concentration()));
    return text;
}

QString LegendText(const AnalytePeak& peak) {
    return peak.Value.Height() ? Name(peak) : QStringLiteral("%1 (no point)").arg(Name(peak));
}

// Pairs Vi with the minimum and Vf with the maximum, as StatusText does; the two must change
// together.
QString PeakChoiceLine(const AnalytePeak& peak) {
    return QStringLiteral("%1 %2: %3, %4")
        .arg(Name(peak), Text(peak.Status).trimmed(),
             ChoiceText(peak.Minimum, QStringLiteral("Vi"), QStringLiteral("minimum")),
             ChoiceText(peak.Maximum, QStringLiteral("Vf"), QStringLiteral("maximum")));
}

}  // namespace kelmarin
