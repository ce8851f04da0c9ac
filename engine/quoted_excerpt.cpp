// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quoted_excerpt.h"

#include <array>

namespace kelmarin {
namespace {

// Builds the quoted or shortened text that messages show. AppendEscaped writes one byte, and both
// quoting functions send it whatever they do not copy unchanged: QuotedExcerpt sends each byte,
// QuotedName only those outside a visible multi-byte character. QuotedName and ShownName walk a
// name from the front by the length MultiByteCharacter returns, and take a single byte when it
// returns 0.
void AppendEscaped(std::string& quoted, char c) {
    static constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // Where char is signed, a byte from 0x80 up is negative; the cast keeps both Hex indexes
    // within 0 to 15, so 0xe9 becomes \xe9.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
        quoted += '\\';
        quoted += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
        quoted += c;
    } else {
        quoted += "\\x";
        quoted += Hex[byte >> 4];
        quoted += Hex[byte & 0xf];
    }
}

// The length of the well-formed UTF-8 character of more than one byte at the start of
// `bytes`, or 0 when there is none (overlong forms and surrogates are not well-formed).
std::size_t MultiByteCharacter(std::string_view bytes, char32_t& code) {
    // The first byte is read without a size check, so callers pass a view that is not empty.
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3f);
    }
    // The range check needs the whole code: e2 82 ac gives 0x20ac and passes, while e0 80 80 gives
    // 0, below 0x800, and is refused as overlong.
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

// Characters that move or hide text on a terminal although they print nothing themselves.
bool IsHiddenControl(char32_t code) {
    return code < 0xa0 || code == 0x200e || code == 0x200f || (code >= 0x2028 && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xfeff;
}

}  // namespace

std::string QuotedExcerpt(std::string_view bytes, std::size_t limit) {
    std::string quoted = "'";
    for (const char c : bytes.substr(0, limit)) AppendEscaped(quoted, c);
    quoted += '\'';
    if (bytes.size() > limit) quoted += "...";
    return quoted;
}

std::string QuotedName(std::string_view name) {
    std::string quoted = "'";
    while (!name.empty()) {
        char32_t code = 0;
        const std::size_t length = MultiByteCharacter(name, code);
        // At least one byte is taken each round, which is what ends the loop on malformed input.
        const std::size_t taken = length == 0 ? 1 : length;
        if (length != 0 && !IsHiddenControl(code)) {
            quoted += name.substr(0, length);
        } else {
            for (const char c : name.substr(0, taken)) AppendEscaped(quoted, c);
        }
        name.remove_prefix(taken);
    }
    return quoted + '\'';
}

std::string ShownName(std::string_view name) {
    std::size_t end = 0;
    // `shown` counts characters while `end` counts bytes: 60 two-byte characters leave `end` at
    // 120.
    for (std::size_t shown = 0; end < name.size() && shown < ShownNameLength; ++shown) {
        char32_t code = 0;
        const std::size_t length = MultiByteCharacter(name.substr(end), code);
        end += length == 0 ? 1 : length;
    }
    if (end == name.size()) return std::string(name);
    return std::string(name.substr(0, end)) + "\u2026";
}

}  // namespace kelmarin
