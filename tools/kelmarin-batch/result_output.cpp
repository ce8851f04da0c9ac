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

void AppendHex(std::string& text, unsigned char byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    text += "\\x";
    text += Hex[byte >> 4];
    text += Hex[byte & 0xf];
}

// A result line holds the scan file's label byte for byte, so a label could move the cursor
// or rewrite the screen: on a terminal the control characters (C0, DEL, and the C1 controls
// in their UTF-8 form) are shown as \xHH instead.
std::string ShownOnTerminal(const std::string& line) {
    std::string shown;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const auto byte = static_cast<unsigned char>(line[k]);
        const bool c1 = byte == 0xc2 && k + 1 < line.size() &&
                        (static_cast<unsigned char>(line[k + 1]) & 0xe0) == 0x80;
        if (byte < 0x20 || byte == 0x7f) {
            AppendHex(shown, byte);
        } else if (c1) {
            AppendHex(shown, byte);
            AppendHex(shown, static_cast<unsigned char>(line[++k]));
        } else {
            shown += line[k];
        }
    }
    return shown;
}

}  // namespace

ResultOutput::ResultOutput(int descriptor, std::function<bool()> stop_requested)
    : descriptor_(descriptor),
      stop_requested_(std::move(stop_requested)),
      line_by_line_(::isatty(descriptor) == 1) {}

void ResultOutput::AppendLine(const std::string& line) {
    if (!Delivering()) return;
    pending_ += line_by_line_ ? ShownOnTerminal(line) : line;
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
