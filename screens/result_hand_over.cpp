// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/result_hand_over.h"

#include <utility>

namespace kelmarin {

void ResultHandOver::Add(QString line) {
    bool was_empty = false;
    {
        const std::lock_guard lock(mutex_);
        was_empty = pending_.isEmpty();
        pending_.append(std::move(line));
    }
    // The signal goes out after the lock is released, so a directly connected slot can call
    // TakeLines without deadlocking on the non-recursive mutex. Lines added before the pending
    // ones are taken find the list non-empty and send nothing.
    if (was_empty) emit LinesWaiting();
}

void ResultHandOver::Finish(RunOutcome outcome, std::vector<FileRecord> records) {
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        records_ = std::move(records);
    }
    emit Ended();
}

QStringList ResultHandOver::TakeLines() {
    const std::lock_guard lock(mutex_);
    // Emptying the list under the same lock makes the next Add signal again.
    return std::exchange(pending_, {});
}

RunOutcome ResultHandOver::TakeOutcome() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcome_, RunOutcome{});
}

std::vector<FileRecord> ResultHandOver::TakeRecords() {
    const std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
}

}  // namespace kelmarin
