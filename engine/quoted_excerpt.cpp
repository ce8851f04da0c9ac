// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/quoted_excerpt.h"

#include <array>

namespace kelmarin {

std::string QuotedExcerpt(std::string_view bytes, std::size_t limit) {
    static constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string quoted = "'";
    for (const char c : bytes.substr(0, limit)) {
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
    quoted += '\'';
    if (bytes.size() > limit) quoted += "...";
    return quoted;
}

}  // namespace kelmarin
