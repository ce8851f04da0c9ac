// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's default settings, written so that they convert in the locale it runs in.

#include <string_view>

#include "engine/analysis_settings.h"

namespace kelmarin {

// The settings screen's initial texts, with Vi and Vf written in the locale's decimal separator:
// the tool's defaults must convert wherever it runs, or a run with them would empty the old
// reports and fail at the first scan file.
AnalysisSettings LocaleDefaults(std::string_view decimal_separator);

}  // namespace kelmarin
