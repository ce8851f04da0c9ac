// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch tool's handling of SIGINT, SIGTERM and SIGPIPE during a run, which stops it between
// files with whole report lines instead of ending the process.

#include <signal.h>

namespace kelmarin {

// While one lives, SIGINT and SIGTERM ask the run to stop between files instead of ending the
// process, so that the reports are closed with whole lines, and SIGPIPE is ignored, so that a
// reader of the result lines that goes away is a write error (EPIPE) rather than the end of the
// run. The handlers do not restart system calls: a write blocked on a reader that reads no more
// returns at the signal. Only one may live at a time; it puts the old handlers back.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the run to stop; 0 while none has.
    static int Received();

private:
    struct sigaction old_interrupt_ {};
    struct sigaction old_terminate_ {};
    struct sigaction old_pipe_ {};
};

// "SIGINT" or "SIGTERM".
const char* StopSignalName(int signal);

}  // namespace kelmarin
