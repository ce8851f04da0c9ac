// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/error_box.h"

#include <QApplication>
#include <QMessageBox>

namespace kelmarin {

// Turns a message into a modal box. ErrorBoxText ends the sentence, BreakableText then adds break
// places to its long words, and ShowBox shows the result under the icon and object name that the
// two public functions choose, holding the caller until the box is closed.
QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

// Goes word by word and copies the blanks between unchanged. With a line_length of 4, "ab/cdefgh"
// gets a break after "ab/", which restarts the count, and another after "cdef"; "gh" ends the word
// and gets none.
QString BreakableText(const QString& text, qsizetype line_length) {
    static constexpr QChar Break(0x200b);
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        if (end - start <= line_length) {
            result += QStringView(text).sliced(start, end - start);
        } else {
            qsizetype unbroken = 0;
            for (qsizetype k = start; k < end; ++k) {
                result += text[k];
                ++unbroken;
                const bool inside_pair = text[k].isHighSurrogate();
                // A break between the halves of a surrogate pair would destroy the character, so
                // it waits for the second half, and a stretch may run one unit over line_length.
                if (k + 1 < end && !inside_pair && (text[k] == u'/' || unbroken >= line_length)) {
                    result += Break;
                    unbroken = 0;
                }
            }
        }
        while (end < text.size() && text[end].isSpace()) result += text[end++];
        start = end;
    }
    return result;
}

namespace {

// Qt wraps a message box's text at blanks only: a long path would run past the box's edge and
// be cut there.
void ShowBox(QMessageBox::Icon icon, const QString& name, const QString& message) {
    QMessageBox box(icon, QApplication::applicationDisplayName(),
                    BreakableText(ErrorBoxText(message)), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(name);
    box.exec();
}

}  // namespace

void ShowErrorBox(const QString& message) {
    ShowBox(QMessageBox::Critical, QStringLiteral("ErrorBox"), message);
}

void ShowWarningBox(const QString& message) {
    ShowBox(QMessageBox::Warning, QStringLiteral("WarningBox"), message);
}

}  // namespace kelmarin
