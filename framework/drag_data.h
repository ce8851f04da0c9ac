// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelmarin {

// A file name dragged inside the program.
inline constexpr const char* FileNameMimeType = "application/x-kelmarin-file-name";

}  // namespace kelmarin
