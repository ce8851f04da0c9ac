// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/growing_places.h"

#include <algorithm>

namespace kelmarin {

// Records each control's geometry once and later recomputes it from that record, never from the
// current place, so repeated resizes accumulate no rounding; a control must therefore be added
// while it stands at its initial place.
void GrowingPlaces::Add(QWidget* control, Share share) {
    controls_.push_back({control, control->geometry(), share});
}

void GrowingPlaces::Arrange(QSize size) const {
    // Clamped at zero, so a smaller window leaves controls at their recorded places.
    const int wider = std::max(0, size.width() - initial_.width());
    const int taller = std::max(0, size.height() - initial_.height());
    // Each edge from its own share, so that two edges that meet take the same pixels.
    const auto part = [](int extra, int share) { return extra * share / Parts; };
    for (const Growing& growing : controls_) {
        // QPointer turns null once its widget is destroyed.
        if (growing.control == nullptr) continue;
        const QRect& at = growing.initial;
        const Share& share = growing.share;
        const int left = at.left() + part(wider, share.left);
        // One past the last pixel, unlike QRect::right(). With 10 extra pixels and shares left 1,
        // width 1, this edge moves 20 / 6 = 3, matching a neighbour whose left share is 2;
        // rounding each share separately would give 1 + 1 = 2.
        const int right = at.left() + at.width() + part(wider, share.left + share.width);
        const int top = at.top() + part(taller, share.top);
        const int bottom = at.top() + at.height() + part(taller, share.top + share.height);
        growing.control->setGeometry(left, top, right - left, bottom - top);
    }
}

}  // namespace kelmarin
