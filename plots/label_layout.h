// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The geometry the scan plot places its windows' names and peak labels by, free of any drawing
// so that the places can be checked on their own.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace kelmarin {

// Where texts go on a plot so that none covers another and none leaves the space it belongs to;
// all in pixels, the y axis pointing down.

// A name along a line: `width` wide, to stand centred over `anchor`.
struct RowName {
    double anchor = 0.0;
    double width = 0.0;
};

// A name's place: its left edge, and its row, 0 nearest the line.
struct RowPlace {
    double left = 0.0;
    int row = 0;
};

// Each name centred on its anchor as far as [left, right] allows, and on the first row where it
// keeps `gap` from every name already placed there, taken in the order of their anchors. A name
// wider than [left, right] starts at `left`.
std::vector<RowPlace> PlaceInRows(const std::vector<RowName>& names, double left, double right,
                                  double gap);

// A label that stands for a point: `Beside` to its right, vertically centred on it (or, when that
// will not do, to its left); `Below` horizontally centred under it.
struct PointLabel {
    enum class Side { Beside, Below };
    QPointF anchor;
    QSizeF size;
    Side side = Side::Beside;
};

// The labels placed one after another, each at the first of its places that lies within `room`
// and keeps `gap` from every label placed before: beside or under its anchor, moving away from
// it by half its height at a time, then wherever in the room is nearest the anchor. The label
// whose place lies nearest its anchor goes first. One that finds no such place, in a room too
// small for all, takes its first place moved into `room`.
struct LabelPlace {
    QRectF rect;
    // It stands on the left of its anchor.
    bool left_of_anchor = false;
};
std::vector<LabelPlace> PlaceLabels(const std::vector<PointLabel>& labels, const QRectF& room,
                                    double gap);

}  // namespace kelmarin
