// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run's failure reworded for the command line, naming the option whose text did not convert.

#include <string>

#include "engine/run_outcome.h"

namespace kelmarin {

// The run's failure as the batch tool says it: a setting text that does not convert is named
// by its option ("--smoothing: 'x' is not a valid integer value"), as the engine's own words
// cannot, since on the settings screen the field shows which one it is.
std::string FailureNamingOption(const RunOutcome& outcome);

}  // namespace kelmarin
