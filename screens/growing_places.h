// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a window whose controls stand at fixed places grows past its initial size: each control
// takes its shares of the extra width and height.

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace kelmarin {

// The places of a window's controls once the window is larger than its initial size: each
// control keeps the place it has at that size and takes shares of the extra width and height,
// in sixths, that move its left and top edges and widen and heighten it. Controls whose edges
// meet at the initial size take the same share there and still meet. At the initial size and
// below, every control is where it was placed.
class GrowingPlaces {
public:
    static constexpr int Parts = 6;

    // Of the extra width, the share that moves the left edge and the share that widens; of the
    // extra height, likewise for the top edge and the height.
    struct Share {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };

    explicit GrowingPlaces(QSize initial) : initial_(initial) {}

    // `control`, at the place it has now, which is its place at the initial size.
    void Add(QWidget* control, Share share);
    // Places the controls for a window of `size`.
    void Arrange(QSize size) const;

private:
    struct Growing {
        QPointer<QWidget> control;
        QRect initial;
        Share share;
    };

    QSize initial_;
    std::vector<Growing> controls_;
};

}  // namespace kelmarin
