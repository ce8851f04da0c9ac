// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The names of what a run writes into its directory.

namespace kelmarin {

inline constexpr const char* SummaryReportName = "KelmarinSummary.txt";
inline constexpr const char* PlotReportName = "KelmarinPlot.txt";
// Written only by a run that measures more than oxygen, or calibrates.
inline constexpr const char* PeaksTableName = "KelmarinPeaks.csv";

}  // namespace kelmarin
