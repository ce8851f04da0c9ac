// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/support/run_gate.h"

#include <QtTest>

#include "tests/screens/support/screen_suite.h"

namespace kelmarin::test_support {

RunGate::RunGate(int index) : state_(std::make_shared<State>()) {
    state_->index = index;
}

RunGate::~RunGate() {
    Open();
}

std::function<void(int)> RunGate::Hook() const {
    // Captures the shared state, not this, so the hook outlives the gate.
    return [state = state_](int index) {
        if (index != state->index) return;
        std::unique_lock lock(state->mutex);
        state->held = true;
        // Waiting releases the mutex, so Held() can read the flag meanwhile. If the gate is
        // already open, the predicate lets the worker straight through.
        state->opened.wait(lock, [&] { return state->open; });
    };
}

bool RunGate::Held() const {
    const std::lock_guard lock(state_->mutex);
    return state_->held;
}

bool RunGate::WaitUntilHeld() const {
    return QTest::qWaitFor([this] { return Held(); }, HangBoundMs);
}

void RunGate::Open() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
    }
    // Notified after the lock is dropped, so the woken worker can take the mutex.
    state_->opened.notify_all();
}

}  // namespace kelmarin::test_support
