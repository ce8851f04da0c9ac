// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/fonts.h"

namespace kelmarin {

QFont PixelFont(const QString& family, int pixels, bool bold, bool italic) {
    QFont font(family);
    // Only the exact name "Garamond" asks for a serif substitute; every other family, "MS Sans
    // Serif" included, asks for sans-serif.
    font.setStyleHint(family == QLatin1String("Garamond") ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace kelmarin
