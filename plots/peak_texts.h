// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan plot's texts about a measured peak (status, chosen points, labels, legend entries),
// kept apart from the drawing.

#include <QString>
#include <string_view>

#include "engine/scan_analysis.h"

namespace kelmarin {

// The words the scan plot writes about a measured peak; every number as the reports write it,
// the analyte's name cut to ShownName.

// A fallback that found nothing leaves a point unchosen.
bool Chosen(const PointChoice& point);

// "Status OK: a falling step in both windows", and why a status is not "OK".
QString StatusText(std::string_view status, const PointChoice& maximum, const PointChoice& minimum);

// Where a window's point was chosen and how: "Vi minimum at 0.170 V (falling step)".
QString ChoiceText(const PointChoice& point, const QString& side, const QString& extreme);

// The peak's label: "HS- 12.345 nA", with " (3.210 µM)" when calibrated, or "HS- no point".
QString PeakValueText(const AnalytePeak& peak);
// The same in the plot, the name cut as ShownName cuts it.
QString PeakLabelText(const AnalytePeak& peak);

// The height above the analyte's baseline: "HS- 10.123 nA above its linear baseline", with
// " (3.210 µM)" when calibrated, or "HS- no linear baseline fitted".
QString BaselineLabelText(const AnalytePeak& peak);

// The analyte's entry in the legend: its name, and "(no point)" when it has no value.
QString LegendText(const AnalytePeak& peak);

// One line on how the analyte's points were chosen: "HS- OK: Vi minimum at ..., Vf maximum at".
QString PeakChoiceLine(const AnalytePeak& peak);

}  // namespace kelmarin
