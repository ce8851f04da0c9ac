// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The self-updating progress line the batch tool shows on a terminal, rewritten at most every
// 250 ms however fast the files go.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kelmarin {

// "1234 of 100000 files, 0:42 elapsed, 29 files/s": the rate once files are done.
std::string ProgressText(std::size_t done, std::size_t total,
                         std::chrono::steady_clock::duration elapsed);

// One line on a terminal that keeps rewriting itself with a run's progress. A fast run finishes
// hundreds of files between two frames of the terminal, so the line is rewritten at most every
// `Interval`, not for every file.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration Interval = std::chrono::milliseconds(250);

    // `write` puts bytes on the terminal as they are; `now` tells the time.
    ProgressLine(std::size_t total, std::function<void(std::string_view)> write,
                 std::function<Clock::time_point()> now = Clock::now);

    // `done` files of the total are finished: shows it when the line has not been written for
    // an interval, or has never been.
    void Update(std::size_t done);
    // Takes the line off the terminal, leaving the cursor at the start of an empty line.
    void Erase();
    // Writes the line last shown again, after an Erase.
    void Restore();

private:
    void Show(const std::string& text);

    std::size_t total_;
    std::function<void(std::string_view)> write_;
    std::function<Clock::time_point()> now_;
    Clock::time_point start_;
    Clock::time_point last_shown_;
    std::string text_;
    bool visible_ = false;
};

}  // namespace kelmarin
