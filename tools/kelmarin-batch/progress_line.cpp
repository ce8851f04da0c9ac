// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/progress_line.h"

#include <cmath>
#include <utility>

namespace kelmarin {
namespace {

// Back to the start of the line, and erase from the cursor to its end.
constexpr std::string_view LineStart = "\r";
constexpr std::string_view EraseToEnd = "\033[K";

// "m:ss", or "h:mm:ss" from the first hour on.
std::string ElapsedText(std::chrono::steady_clock::duration elapsed) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const auto two_digits = [](long long value) {
        return std::string(value < 10 ? "0" : "") + std::to_string(value);
    };
    const std::string last = two_digits(seconds % 60);
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + last;
    return std::to_string(seconds / 3600) + ":" + two_digits(seconds / 60 % 60) + ":" + last;
}

}  // namespace

std::string ProgressText(std::size_t done, std::size_t total,
                         std::chrono::steady_clock::duration elapsed) {
    std::string text = std::to_string(done) + " of " + std::to_string(total) + " files, " +
                       ElapsedText(elapsed) + " elapsed";
    // Whole files a second: no decimal separator to take from the locale.
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds > 0 && done > 0) {
        text +=
            ", " + std::to_string(std::llround(static_cast<double>(done) / seconds)) + " files/s";
    }
    return text;
}

ProgressLine::ProgressLine(std::size_t total, std::function<void(std::string_view)> write,
                           std::function<Clock::time_point()> now)
    : total_(total), write_(std::move(write)), now_(std::move(now)), start_(now_()) {}

void ProgressLine::Update(std::size_t done) {
    const Clock::time_point now = now_();
    if (!text_.empty() && now - last_shown_ < Interval) return;
    last_shown_ = now;
    text_ = ProgressText(done, total_, now - start_);
    Show(text_);
}

void ProgressLine::Erase() {
    if (!visible_) return;
    write_(std::string(LineStart) + std::string(EraseToEnd));
    visible_ = false;
}

void ProgressLine::Restore() {
    if (!text_.empty() && !visible_) Show(text_);
}

void ProgressLine::Show(const std::string& text) {
    // The erase after the text takes away what is left of a longer line shown before.
    write_(std::string(LineStart) + text + std::string(EraseToEnd));
    visible_ = true;
}

}  // namespace kelmarin
