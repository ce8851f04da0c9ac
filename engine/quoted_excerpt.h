// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelmarin {

// Bytes from a file, made safe to show in a message on a terminal: in single quotes, cut to
// `limit` bytes (with "..." after the quote when cut), and every byte that is not printable
// ASCII written as \xHH, so that a file cannot send escape sequences through a message.
// A backslash and a quote are escaped too, so the quoted text reads back unambiguously.
std::string QuotedExcerpt(std::string_view bytes, std::size_t limit);

}  // namespace kelmarin
