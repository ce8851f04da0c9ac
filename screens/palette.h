// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The named colours of the screens, and how a control is given its type and text colour.

#include <QColor>
#include <QFont>
#include <QWidget>

namespace kelmarin {

// Named colours of the screens' type.
inline const QColor Maroon(128, 0, 0);
inline const QColor Teal(0, 128, 128);
inline const QColor Lime(0, 255, 0);
// The fill of a bar that holds white labels.
inline const QColor DarkBar(64, 64, 72);

// Gives `widget` the font and the text colour of every role a control draws its text with.
inline void SetType(QWidget* widget, const QFont& font, const QColor& colour) {
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace kelmarin
