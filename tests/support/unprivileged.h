// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running as an ordinary user while the tests run as root, so that permission tests still see
// a refusal.

#include <filesystem>
#include <string>

namespace kelmarin::test_support {

// Permissions do not stop root. While an Unprivileged lives in a process run by root, the
// process acts as the ordinary user "nobody", so that a missing permission stops it as it stops
// any user. Under any other user it changes nothing.
class Unprivileged {
public:
    Unprivileged();
    ~Unprivileged();
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    // Empty when permissions now apply; otherwise why they do not (a reason to skip).
    const std::string& Problem() const { return problem_; }

    // Lets the ordinary user that an Unprivileged turns into enter, list and change `directory`
    // as its owner would. Call before the Unprivileged is created.
    static void ShareDirectory(const std::filesystem::path& directory);

private:
    bool changed_ = false;
    std::string problem_;
};

}  // namespace kelmarin::test_support
