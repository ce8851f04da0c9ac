// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "engine/scan_analysis.h"

namespace kelmarin {

// A ScanAnalysis as bytes, for a process of the same program on the same machine to draw it:
// numbers in the machine's own layout, every text and list led by its length. Everything the
// analysis holds goes across, so that a picture drawn from the bytes is the picture of the
// analysis itself.
std::string EncodeScanAnalysis(const ScanAnalysis& analysis);

// The analysis `bytes` were made from. Throws std::runtime_error when they are cut short, carry
// bytes past the end, or name a length longer than what is left.
ScanAnalysis DecodeScanAnalysis(std::string_view bytes);

}  // namespace kelmarin
