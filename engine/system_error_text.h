// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The operating system's words for an errno value, for the messages about a file that could
// not be read or written.

#include <string>

namespace kelmarin {

// The operating system's words for an errno value, such as "Permission denied".
std::string SystemErrorText(int error);

}  // namespace kelmarin
