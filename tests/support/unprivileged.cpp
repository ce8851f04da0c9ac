// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/unprivileged.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kelmarin::test_support {
namespace {

// The user and group "nobody" on Debian.
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

}  // namespace

Unprivileged::Unprivileged() {
    if (geteuid() != 0) return;
    if (setegid(NoGroup) != 0 || seteuid(Nobody) != 0) {
        problem_ = std::string("running as root, and cannot act as an ordinary user: ") +
                   std::strerror(errno);
        setegid(0);
        return;
    }
    changed_ = true;
}

Unprivileged::~Unprivileged() {
    if (!changed_) return;
    // The real user is still root, so the effective one can be taken back.
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();
}

void Unprivileged::ShareDirectory(const std::filesystem::path& directory) {
    if (geteuid() != 0) return;
    std::filesystem::permissions(directory, std::filesystem::perms::all);
}

}  // namespace kelmarin::test_support
