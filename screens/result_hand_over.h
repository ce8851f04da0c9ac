#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <mutex>

#include "engine/batch_run.h"

namespace kelmarin {

// Carries a run's result lines and its outcome from the worker thread to the review screen.
// The worker adds lines to a pending list; only the line that finds the list empty wakes the
// user-interface thread, which then appends every pending line to the memo in one go, at most
// once per gathering interval, so that a fast run costs that thread a few appends a second
// rather than one append and repaint per line. Everything that crosses the threads goes through
// the std::mutex here: the wake-up signals carry no data, which keeps the hand-over visible to
// ThreadSanitizer even though Qt's own locks are not.
class ResultHandOver : public QObject {
    Q_OBJECT

public:
    static constexpr int GatheringMs = 100;

    // Lives as long as `memo`, as its child.
    explicit ResultHandOver(QPlainTextEdit* memo);

    // On the worker thread.
    void Add(QString line);
    // The run's last word: every line has been added. Emits Ended.
    void Finish(RunOutcome outcome);

    // On the user-interface thread: appends every pending line now.
    void Flush();
    // The outcome that Finish left, once Ended has arrived.
    RunOutcome TakeOutcome();

signals:
    void Ended();
    // Sent by the line that finds the pending list empty.
    void LinesWaiting();

private:
    void ScheduleFlush();

    QPlainTextEdit* memo_;
    QTimer flush_timer_;
    QElapsedTimer since_flush_;

    std::mutex mutex_;
    QStringList pending_;
    RunOutcome outcome_;
};

}  // namespace kelmarin
