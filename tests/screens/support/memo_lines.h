// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review screen's result list as lines, and made-up result lines for the tests of the
// hand-over and of the list.

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

#include "screens/last_screen.h"
#include "tests/screens/support/screen_controls.h"

namespace kelmarin::test_support {

inline const QString MemoTitle = QStringLiteral("Filename       O2 (na)");
inline const QString JobComplete = QStringLiteral("Job Complete");

// The review screen's result list, a line each.
inline QStringList MemoLines(const TReviewScreen& review) {
    return Memo1(review)->toPlainText().split(u'\n');
}

// `count` result lines as a run writes them, each told apart by `prefix` and its number.
inline QStringList ResultLines(int count, const QString& prefix) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1%2   %3.5").arg(prefix).arg(i).arg(i % 97);
    return lines;
}

}  // namespace kelmarin::test_support
