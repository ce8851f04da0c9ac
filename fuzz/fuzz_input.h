// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: an input taken apart into settings lines and file bytes, a
// decimal separator taken from it, and the check that stops on a broken promise.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelmarin::fuzzing {

// A fuzz input read front to back: a few short texts, one a line, then the bytes that remain.
// Line structure keeps the seeds readable and lets the fuzzer change a setting without
// disturbing the file bytes after it.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // The text up to the next line feed, which is consumed; all that is left when none follows.
    std::string_view TakeLine() {
        const auto end = rest_.find('\n');
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return line;
    }

    // The bytes up to the next occurrence of `separator`, which is consumed; all that is left
    // when it does not occur.
    std::string_view TakeUntil(std::string_view separator) {
        const auto end = rest_.find(separator);
        const std::string_view part = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + separator.size());
        return part;
    }

    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// A decimal separator as a locale could give it, taken from `text`: one to four bytes with no
// digit, blank, sign or exponent letter among them (such a separator would make a number read as
// another). Anything else stands for ".".
inline std::string_view LocaleSeparator(std::string_view text) {
    if (text.empty() || text.size() > 4) return ".";
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '\n' || c == '\v' ||
            c == '\f' || c == '\r' || c == '+' || c == '-' || c == 'e' || c == 'E')
            return ".";
    }
    return text;
}

// Stops the process with a message when a property the code promises does not hold; the fuzzer
// (or the replay) reports it like a crash.
[[noreturn]] void Broken(std::string_view what);

inline void Require(bool condition, std::string_view what) {
    if (!condition) Broken(what);
}

}  // namespace kelmarin::fuzzing
