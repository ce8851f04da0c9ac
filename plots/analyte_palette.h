// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The colours that tell a run's analytes apart in the scan plot.

#include <QColor>
#include <cstddef>

namespace kelmarin {

// The colour of the analyte at `place` in a run's list (0 for the first), from a fixed palette
// that readers with the common colour-vision deficiencies can still tell apart, kept clear of
// the smoothed line's blue and the points' grey; a list longer than the palette starts it again.
QColor AnalyteColour(std::size_t place);

}  // namespace kelmarin
