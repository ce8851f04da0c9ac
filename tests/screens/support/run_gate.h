// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A gate that holds a run before a chosen file, so that a suite acts while the run is in progress
// without depending on the machine's speed.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kelmarin::test_support {

// Holds a run before one of its files, on the worker's thread, until the test opens the gate:
// the run is caught in progress at a point the test chooses, however fast or busy the machine.
// Given to the review screen through TReviewScreen::HookNextRun. The hook keeps the gate's
// state alive, so a run may go on after the gate is gone; destroying the gate opens it.
class RunGate {
public:
    // Holds the run before its file `index` (0-based).
    explicit RunGate(int index);
    ~RunGate();
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    std::function<void(int)> Hook() const;
    // Runs the event loop until the worker is held (so the lines of the files before reach the
    // result list meanwhile); false if it was not held within the hang bound.
    bool WaitUntilHeld() const;
    bool Held() const;
    void Open();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        int index = 0;
        bool held = false;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace kelmarin::test_support
