// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File names carried between the system's bytes and Qt's text without loss, names that are not
// UTF-8 included.

#include <QByteArray>
#include <QString>

namespace kelmarin {

// File names on Linux are bytes, and not every name is UTF-8. These keep any name as text
// without loss: each byte that is not part of a valid UTF-8 sequence stands as the lone
// surrogate U+DC80 to U+DCFF, which valid UTF-8 never decodes to, so the bytes come back
// exactly. Such characters show as replacement marks in lists.
QString FileNameText(const QByteArray& bytes);
QByteArray FileNameBytes(const QString& name);

}  // namespace kelmarin
