// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The error a run stops with when it cannot go on (a setting it cannot use, its reports locked
// by another run, a stop request); its message is the run's failure.

#include <stdexcept>

namespace kelmarin {

// A setting that makes the run impossible; the run stops with this message.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelmarin
