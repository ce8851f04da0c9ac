// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/result_output.h"

#include <unistd.h>
#include <cerrno>
#include <utility>

#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

// As much as a pipe takes in one write without splitting it.
constexpr std::size_t BlockSize = 4096;

}  // namespace

ResultOutput::ResultOutput(int descriptor, std::function<bool()> stop_requested)
    : descriptor_(descriptor),
      stop_requested_(std::move(stop_requested)),
      line_by_line_(::isatty(descriptor) == 1) {}

void ResultOutput::AppendLine(const std::string& line) {
    if (!Delivering()) return;
    pending_ += line;
    pending_ += '\n';
    if (line_by_line_ || pending_.size() >= BlockSize) Flush();
}

bool ResultOutput::Finish() {
    Flush();
    return Delivering();
}

void ResultOutput::Flush() {
    std::size_t done = 0;
    while (done < pending_.size() && Delivering()) {
        const ssize_t written =
            ::write(descriptor_, pending_.data() + done, pending_.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            interrupted_ = stop_requested_();
        } else {
            problem_ = SystemErrorText(written < 0 ? errno : EIO);
        }
    }
    pending_.clear();
}

}  // namespace kelmarin
