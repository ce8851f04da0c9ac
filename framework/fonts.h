// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The type of the program's windows by family and pixel height, with a substitute of the same
// kind where a family is not installed.

#include <QFont>
#include <QString>

namespace kelmarin {

// A font of `pixels` character height. Where the family is missing, the style hint picks a
// substitute of the same kind; the size stays in pixels.
QFont PixelFont(const QString& family, int pixels, bool bold = false, bool italic = false);

// The window type of the program's forms.
inline QFont SansSerif(int pixels, bool bold = false, bool italic = false) {
    return PixelFont(QStringLiteral("MS Sans Serif"), pixels, bold, italic);
}

inline QFont Garamond(int pixels, bool bold = false) {
    return PixelFont(QStringLiteral("Garamond"), pixels, bold);
}

}  // namespace kelmarin
