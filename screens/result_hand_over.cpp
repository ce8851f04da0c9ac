#include "screens/result_hand_over.h"

#include <algorithm>
#include <utility>

namespace kelmarin {

ResultHandOver::ResultHandOver(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &ResultHandOver::Flush);
    connect(this, &ResultHandOver::LinesWaiting, this, &ResultHandOver::ScheduleFlush,
            Qt::QueuedConnection);
    since_flush_.start();
}

void ResultHandOver::Add(QString line) {
    bool was_empty = false;
    {
        const std::lock_guard lock(mutex_);
        was_empty = pending_.isEmpty();
        pending_.append(std::move(line));
    }
    if (was_empty) emit LinesWaiting();
}

void ResultHandOver::Finish(RunOutcome outcome) {
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
    }
    emit Ended();
}

// Lines that come soon after a flush wait for the rest of the interval, so that a run's lines
// arrive in a few large appends; a line after a quiet spell shows at once.
void ResultHandOver::ScheduleFlush() {
    if (flush_timer_.isActive()) return;
    const auto waited = static_cast<int>(since_flush_.elapsed());
    flush_timer_.start(std::max(0, GatheringMs - waited));
}

void ResultHandOver::Flush() {
    QStringList lines;
    {
        const std::lock_guard lock(mutex_);
        lines.swap(pending_);
    }
    since_flush_.restart();
    if (lines.isEmpty()) return;
    memo_->appendPlainText(lines.join(u'\n'));
}

RunOutcome ResultHandOver::TakeOutcome() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcome_, RunOutcome{});
}

}  // namespace kelmarin
