// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/stop_signals.h"

#include <csignal>

namespace kelmarin {
namespace {

// Turns stop signals into a number the run can poll. The constructor installs the handlers, the
// handler stores the signal's number, and the destructor restores the saved actions. The number is
// a volatile sig_atomic_t because a handler may write that type.
volatile std::sig_atomic_t received = 0;

extern "C" void NoteStopSignal(int signal) {
    received = signal;
}

struct sigaction Handler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return action;
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so that a signal arriving right after them is kept.
    received = 0;
    const struct sigaction stop = Handler(NoteStopSignal);
    const struct sigaction ignore = Handler(SIG_IGN);
    sigaction(SIGINT, &stop, &old_interrupt_);
    sigaction(SIGTERM, &stop, &old_terminate_);
    sigaction(SIGPIPE, &ignore, &old_pipe_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigaction(SIGTERM, &old_terminate_, nullptr);
    sigaction(SIGPIPE, &old_pipe_, nullptr);
}

int StopSignals::Received() {
    return received;
}

const char* StopSignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace kelmarin
