// SPDX-License-Identifier: GPL-3.0-or-later
// Reads HALF ORDER and then the values from standard input, smooths them with the engine's
// Savitzky-Golay filter and prints one value a line in the shortest text that reads back
// exactly, for a comparison with SciPy's savgol_filter. Exit status 1 when the filter refuses.

#include <charconv>
#include <cstdio>
#include <iostream>
#include <vector>

#include "engine/savitzky_golay.h"

int main() {
    int half_width = 0;
    int order = 0;
    if (!(std::cin >> half_width >> order)) return 2;
    std::vector<double> values;
    for (double value = 0; std::cin >> value;) values.push_back(value);
    std::vector<double> smoothed(values.size());
    if (!kelmarin::SavitzkyGolay(values, half_width, order, smoothed)) {
        std::puts("refused");
        return 1;
    }
    char text[64];
    for (double value : smoothed) {
        const auto result = std::to_chars(text, text + sizeof text, value);
        *result.ptr = '\0';
        std::puts(text);
    }
    return 0;
}
