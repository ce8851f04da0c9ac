// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/standard_descriptors.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace kelmarin {

void OpenStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as the lower ones are open by now.
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) std::abort();
        if (null != descriptor) {
            if (::dup2(null, descriptor) < 0) std::abort();
            ::close(null);
        }
    }
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace kelmarin
