// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application's error and warning boxes, and the text they show: a full stop added, and
// long names given places where a line may break.

#include <QString>

class QWidget;

namespace kelmarin {

// The text the error box shows: the message, with a full stop added when its last character
// has a higher code than "." (so after a letter, a digit or a colon, not after ")", "!", "."
// or a blank).
QString ErrorBoxText(const QString& message);

// `text` with a zero-width space, where a line may break, after each "/" of a word too long for
// one line and within every `line_length` characters of such a word that have no other place to
// break; shorter words are left as they are.
QString BreakableText(const QString& text, qsizetype line_length = 80);

// The application's error box: modal, captioned with the application's title, the error icon,
// one OK button.
void ShowErrorBox(const QString& message);
// The same box with the warning icon, for what casts doubt on results without anything having
// failed.
void ShowWarningBox(const QString& message);

}  // namespace kelmarin
