// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace kelmarin::fuzzing {

void Broken(std::string_view what) {
    // A string_view need not end in a NUL, so the precision bounds what is printed.
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace kelmarin::fuzzing
