// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/locale_defaults.h"

#include <string>

namespace kelmarin {

// Takes the default settings and puts the given separator in place of the first '.' in ViText and
// VfText; a text without one stays unchanged.
AnalysisSettings LocaleDefaults(std::string_view decimal_separator) {
    AnalysisSettings settings;
    for (std::string* text : {&settings.ViText, &settings.VfText}) {
        const auto point = text->find('.');
        if (point != std::string::npos) text->replace(point, 1, decimal_separator);
    }
    return settings;
}

}  // namespace kelmarin
