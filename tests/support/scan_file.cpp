// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/scan_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kelmarin::test_support {
namespace {

std::string Line(const std::string& text, const std::string& end) {
    return text + end;
}

std::string Shortest(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A file value in amperes that the reader stores as exactly `nanoamperes`: its product with 1e9,
// formed in extended precision, is that value or lies less than 1e-9 nA below it, which the
// rounding up to four decimals takes back. Not every decimal "n e-9" has that property, so
// neighbours are tried.
std::string ExactAmperes(double nanoamperes) {
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(nanoamperes));
    double amperes = nanoamperes * 1e-9;
    for (int step = 0; step < 64; ++step) {
        const long double product = static_cast<long double>(amperes) * 1e9L;
        const auto back = static_cast<double>(product);
        if (back <= nanoamperes && nanoamperes - back < tolerance) return Shortest(amperes);
        amperes = std::nextafter(amperes, back > nanoamperes ? -INFINITY : INFINITY);
    }
    throw std::invalid_argument("no exact ampere value for " + Shortest(nanoamperes));
}

}  // namespace

std::string ScanFile::Header() const {
    std::string text = Line("AIS instrument export", line_end);
    for (int line = 2; line <= 4; ++line)
        text += Line("header line " + std::to_string(line), line_end);
    text += Line("File label: " + label, line_end);
    text += Line("Date: " + date, line_end);
    text += Line("Time: " + time, line_end);
    for (int line = 8; line <= 27; ++line)
        text += Line("Setting " + std::to_string(line) + " = 1", line_end);
    text += Line("Station: " + aux1, line_end);
    for (int line = 29; line <= 54; ++line)
        text += Line("Setting " + std::to_string(line) + " = 2", line_end);
    text += Line("Depth (m): " + aux2, line_end);
    text += Line("", line_end);
    text += Line("Potential/V, Current/A", line_end);
    text += Line("", line_end);
    return text;
}

std::string ScanFile::Text() const {
    std::string text = Header();
    for (const auto& [potential, current] : points)
        text += Line(potential + "\t" + current, line_end);
    return text;
}

ScanFile& ScanFile::WithPoints(const std::vector<double>& potentials,
                               const std::vector<double>& nanoamperes) {
    if (potentials.size() != nanoamperes.size()) throw std::invalid_argument("point count");
    for (std::size_t i = 0; i < potentials.size(); ++i) {
        points.emplace_back(Shortest(-potentials[i]), ExactAmperes(nanoamperes[i]));
    }
    return *this;
}

}  // namespace kelmarin::test_support
