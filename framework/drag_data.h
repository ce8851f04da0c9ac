// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data type of a file name dragged between the program's lists, shared by the list a drag
// starts from and the list it drops on.

namespace kelmarin {

// A file name dragged inside the program.
inline constexpr const char* FileNameMimeType = "application/x-kelmarin-file-name";

}  // namespace kelmarin
