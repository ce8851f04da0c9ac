// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File bytes, file names and analyte names made fit for a message: quoted, escaped so that
// nothing reaches a terminal as a control sequence, and cut to a length a sentence can hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelmarin {

// Bytes from a file, made safe to show in a message on a terminal: in single quotes, cut to
// `limit` bytes (with "..." after the quote when cut), and every byte that is not printable
// ASCII written as \xHH, so that a file cannot send escape sequences through a message.
// A backslash and a quote are escaped too, so the quoted text reads back unambiguously.
std::string QuotedExcerpt(std::string_view bytes, std::size_t limit);

// A file name for a message, quoted as QuotedExcerpt quotes, whole, except that characters
// written in well-formed UTF-8 stay as they are so that a name in the user's language reads as
// itself. Control characters among them (C1 controls, the line and paragraph separators and
// the marks that reorder text on screen) are escaped byte by byte, as is every byte that is
// not part of a well-formed character.
std::string QuotedName(std::string_view name);

// The most characters of a name that a sentence, a picture's file name or a plot's label shows.
// A name the user typed may be of any length; the tables keep it whole.
inline constexpr std::size_t ShownNameLength = 60;

// `name` cut after ShownNameLength characters, with "…" after it when cut. A character is
// a well-formed UTF-8 sequence or else a single byte, so that a cut never splits a character.
std::string ShownName(std::string_view name);

}  // namespace kelmarin
