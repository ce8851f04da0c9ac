// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/label_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace kelmarin {
namespace {

// Between two places tried anywhere in the room, across, in pixels.
constexpr double GridStep = 4;
// Labels few enough that every order of them may be tried: 5! orders at most.
constexpr std::size_t MaxOrdersTried = 5;

// `rect` moved into `room` as far as it fits; one larger than the room keeps its top left there.
QRectF MovedInto(QRectF rect, const QRectF& room) {
    rect.moveLeft(std::max(room.left(), std::min(rect.left(), room.right() - rect.width())));
    rect.moveTop(std::max(room.top(), std::min(rect.top(), room.bottom() - rect.height())));
    return rect;
}

bool Inside(const QRectF& rect, const QRectF& room) {
    return rect.left() >= room.left() && rect.top() >= room.top() && rect.right() <= room.right() &&
           rect.bottom() <= room.bottom();
}

bool Clear(const QRectF& rect, const std::vector<LabelPlace>& placed, double gap) {
    const QRectF kept = rect.adjusted(-gap, -gap, gap, gap);
    return std::none_of(placed.begin(), placed.end(),
                        [&](const LabelPlace& other) { return kept.intersects(other.rect); });
}

// How far `rect` lies from `point`: 0 when it touches it.
double Distance(const QRectF& rect, QPointF point) {
    const double dx = std::max({rect.left() - point.x(), 0.0, point.x() - rect.right()});
    const double dy = std::max({rect.top() - point.y(), 0.0, point.y() - rect.bottom()});
    return std::hypot(dx, dy);
}

// The places of `label` near its point, from its first on: beside it (right, then left) or under
// it, moved away from it by half its height at a time, down and up beside it, only down under it.
std::vector<LabelPlace> NearPlaces(const PointLabel& label, const QRectF& room) {
    const double width = label.size.width();
    const double height = label.size.height();
    const double step = std::max(1.0, height / 2);
    // A room squeezed to nothing by what stands around the plot still leaves each label its
    // place beside or under its point, moved into the room at the end.
    const int steps = std::max(0, static_cast<int>(room.height() / step) + 1);
    std::vector<LabelPlace> places;
    for (int k = 0; k <= steps; ++k) {
        for (const int sign : {1, -1}) {
            if (k == 0 && sign < 0) continue;
            if (label.side == PointLabel::Side::Below) {
                if (sign < 0) continue;
                QRectF rect(label.anchor.x() - width / 2, label.anchor.y() + k * step, width,
                            height);
                rect.moveLeft(
                    std::max(room.left(), std::min(rect.left(), room.right() - rect.width())));
                places.push_back({rect, false});
                continue;
            }
            const double top = label.anchor.y() - height / 2 + sign * k * step;
            places.push_back({QRectF(label.anchor.x(), top, width, height), false});
            places.push_back({QRectF(label.anchor.x() - width, top, width, height), true});
        }
    }
    return places;
}

// Every place of `label` in `room`, on a grid of a few pixels, nearest its point first.
std::vector<LabelPlace> PlacesAnywhere(const PointLabel& label, const QRectF& room) {
    const double width = label.size.width();
    const double height = label.size.height();
    std::vector<std::pair<double, LabelPlace>> places;
    for (double top = room.top(); top + height <= room.bottom(); top += std::max(1.0, height / 4)) {
        for (double left = room.left(); left + width <= room.right(); left += GridStep) {
            const QRectF rect(left, top, width, height);
            places.push_back(
                {Distance(rect, label.anchor), {rect, left + width / 2 < label.anchor.x()}});
        }
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LabelPlace> sorted;
    for (const auto& place : places) sorted.push_back(place.second);
    return sorted;
}

std::optional<LabelPlace> FirstFree(const std::vector<LabelPlace>& places, const QRectF& room,
                                    const std::vector<LabelPlace>& placed, double gap) {
    for (const LabelPlace& place : places) {
        if (Inside(place.rect, room) && Clear(place.rect, placed, gap)) return place;
    }
    return std::nullopt;
}

}  // namespace

std::vector<RowPlace> PlaceInRows(const std::vector<RowName>& names, double left, double right,
                                  double gap) {
    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return names[a].anchor < names[b].anchor;
    });
    std::vector<RowPlace> places(names.size());
    // The right edge of the last name on each row: in anchor order, each row fills rightwards.
    std::vector<double> row_ends;
    for (const std::size_t k : order) {
        const RowName& name = names[k];
        const double start =
            std::max(left, std::min(name.anchor - name.width / 2, right - name.width));
        int row = 0;
        while (row < static_cast<int>(row_ends.size()) &&
               start < row_ends[static_cast<std::size_t>(row)] + gap)
            ++row;
        if (row == static_cast<int>(row_ends.size())) row_ends.push_back(0.0);
        row_ends[static_cast<std::size_t>(row)] = start + name.width;
        places[k] = {start, row};
    }
    return places;
}

namespace {

// Of the labels not yet placed, the one whose first free place lies nearest its point takes it,
// then the next: a label that fits beside its point never loses that place to one that could
// stand a little further off. At equal distances the earlier label goes first. Gives the places
// found; a label in a room too full for it has none.
std::vector<std::optional<LabelPlace>> NearestFirst(
    const std::vector<PointLabel>& labels, const std::vector<std::vector<LabelPlace>>& near,
    std::vector<std::optional<std::vector<LabelPlace>>>& anywhere, const QRectF& room, double gap) {
    std::vector<std::optional<LabelPlace>> chosen(labels.size());
    std::vector<LabelPlace> placed;
    for (std::size_t round = 0; round < labels.size(); ++round) {
        std::optional<std::size_t> best;
        LabelPlace best_place;
        double best_distance = 0.0;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            if (chosen[k]) continue;
            std::optional<LabelPlace> place = FirstFree(near[k], room, placed, gap);
            if (!place) {
                if (!anywhere[k]) anywhere[k] = PlacesAnywhere(labels[k], room);
                place = FirstFree(*anywhere[k], room, placed, gap);
            }
            if (!place) continue;
            const double distance = Distance(place->rect, labels[k].anchor);
            if (!best || distance < best_distance) {
                best = k;
                best_place = *place;
                best_distance = distance;
            }
        }
        if (!best) break;
        chosen[*best] = best_place;
        placed.push_back(best_place);
    }
    return chosen;
}

// The labels in `order`, each at the first free of its places near its point, then anywhere;
// none when one finds no room.
std::optional<std::vector<LabelPlace>> InOrder(
    const std::vector<std::size_t>& order, const std::vector<std::vector<LabelPlace>>& near,
    const std::vector<std::optional<std::vector<LabelPlace>>>& anywhere, const QRectF& room,
    double gap) {
    std::vector<LabelPlace> result(order.size());
    std::vector<LabelPlace> placed;
    for (const std::size_t k : order) {
        std::optional<LabelPlace> place = FirstFree(near[k], room, placed, gap);
        if (!place) place = FirstFree(*anywhere[k], room, placed, gap);
        if (!place) return std::nullopt;
        result[k] = *place;
        placed.push_back(*place);
    }
    return result;
}

}  // namespace

// Nearest first, which keeps every label by its point while there is room. In a crowded plot
// that can leave a label without room that another order would have found; then the orders are
// tried one by one, as long as there are few labels, for one that places them all.
std::vector<LabelPlace> PlaceLabels(const std::vector<PointLabel>& labels, const QRectF& room,
                                    double gap) {
    std::vector<std::vector<LabelPlace>> near;
    for (const PointLabel& label : labels) near.push_back(NearPlaces(label, room));
    std::vector<std::optional<std::vector<LabelPlace>>> anywhere(labels.size());
    const std::vector<std::optional<LabelPlace>> nearest =
        NearestFirst(labels, near, anywhere, room, gap);
    const bool all = std::all_of(nearest.begin(), nearest.end(),
                                 [](const std::optional<LabelPlace>& place) { return place; });
    if (!all && labels.size() <= MaxOrdersTried) {
        for (std::size_t k = 0; k < labels.size(); ++k) {
            if (!anywhere[k]) anywhere[k] = PlacesAnywhere(labels[k], room);
        }
        std::vector<std::size_t> order(labels.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        do {
            if (auto placed = InOrder(order, near, anywhere, room, gap)) return *placed;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    std::vector<LabelPlace> result;
    for (std::size_t k = 0; k < labels.size(); ++k)
        result.push_back(
            nearest[k].value_or(LabelPlace{MovedInto(near[k].front().rect, room), false}));
    return result;
}

}  // namespace kelmarin
