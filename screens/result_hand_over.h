// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The hand-over of a run's result lines and outcome from its worker thread to the user-interface
// thread, under one std::mutex.

#include <QObject>
#include <QStringList>
#include <mutex>
#include <vector>

#include "engine/file_record.h"
#include "engine/run_outcome.h"

namespace kelmarin {

// Carries a run's result lines and its outcome from the worker thread to the user-interface
// thread. The worker adds lines to a pending list; only the line that finds the list empty sends
// LinesWaiting, so that a fast run wakes the other thread a few times rather than once a line.
// Everything that crosses the threads goes through the std::mutex here: the signals carry no
// data, which keeps the hand-over visible to ThreadSanitizer even though Qt's own locks are not.
class ResultHandOver : public QObject {
    Q_OBJECT

public:
    // On the worker thread.
    void Add(QString line);
    // The run's last word: every line has been added. `records` are those of the run's files
    // that the screen keeps. Emits Ended.
    void Finish(RunOutcome outcome, std::vector<FileRecord> records = {});

    // On the user-interface thread: the lines added since the last call, in order.
    QStringList TakeLines();
    // The outcome and the records that Finish left, once Ended has arrived.
    RunOutcome TakeOutcome();
    std::vector<FileRecord> TakeRecords();

signals:
    void Ended();
    // Sent by the line that finds the pending list empty.
    void LinesWaiting();

private:
    std::mutex mutex_;
    QStringList pending_;
    RunOutcome outcome_;
    std::vector<FileRecord> records_;
};

}  // namespace kelmarin
