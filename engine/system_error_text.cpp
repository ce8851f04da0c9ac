// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/system_error_text.h"

#include <cstring>

namespace kelmarin {

std::string SystemErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the message, which may not be in `buffer`.
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace kelmarin
