// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/analyte_palette.h"

#include <array>

namespace kelmarin {
namespace {

// The Okabe-Ito colours, in the order that keeps the first few furthest apart; their blues come
// last, as the smoothed line is blue.
const std::array<QColor, 6> Palette = {
    QColor(213, 94, 0),     // vermillion
    QColor(0, 158, 115),    // bluish green
    QColor(204, 121, 167),  // reddish purple
    QColor(230, 159, 0),    // orange
    QColor(86, 180, 233),   // sky blue
    QColor(0, 114, 178),    // blue
};

}  // namespace

QColor AnalyteColour(std::size_t place) {
    return Palette[place % Palette.size()];
}

}  // namespace kelmarin
