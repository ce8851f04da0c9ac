// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at` and its code point, or 0 when the bytes there
// are not one: a stray or missing continuation byte, an overlong form, a surrogate or a value
// beyond U+10FFFF.
int DecodeSequence(const QByteArray& bytes, qsizetype at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(next)) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString FileNameText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t code = 0;
        const int length = DecodeSequence(bytes, at, code);
        if (length == 0) {
            text +=
                QChar(static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (code < 0x10000) {
            text += QChar(static_cast<char16_t>(code));
        } else {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        }
        at += length;
    }
    return text;
}

QByteArray FileNameBytes(const QString& name) {
    QByteArray bytes;
    qsizetype run_start = 0;
    // Runs of ordinary text are encoded by Qt; only the escaped bytes are put back by hand.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool escaped = i < name.size() && name[i].unicode() >= EscapeBase + 0x80 &&
                             name[i].unicode() <= EscapeBase + 0xFF &&
                             !(i > 0 && name[i - 1].isHighSurrogate());
        if (i < name.size() && !escaped) continue;
        bytes += QStringView(name).mid(run_start, i - run_start).toUtf8();
        if (escaped) bytes += static_cast<char>(name[i].unicode() - EscapeBase);
        run_start = i + 1;
    }
    return bytes;
}

}  // namespace kelmarin
