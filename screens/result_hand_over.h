// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>
#include <mutex>
#include <vector>

#include "engine/batch_run.h"

namespace kelmarin {

// Carries a run's result lines and its outcome from the worker thread to the review screen.
// The worker adds lines to a pending list; only the line that finds the list empty wakes the
// user-interface thread, which then appends every pending line to the memo in one go, at most
// once per gathering interval, so that a fast run costs that thread a few appends a second
// rather than one append and repaint per line. Everything that crosses the threads goes through
// the std::mutex here: the wake-up signals carry no data, which keeps the hand-over visible to
// ThreadSanitizer even though Qt's own locks are not.
//
// Lines are numbered in the order they are added, from 0, across runs; each line's block in the
// memo carries its number, so that the screen can tell which run and file a line it is shown
// belongs to, whatever the user has typed into the memo meanwhile.
class ResultHandOver : public QObject {
    Q_OBJECT

public:
    static constexpr int GatheringMs = 100;

    // Lives as long as `memo`, as its child.
    explicit ResultHandOver(QPlainTextEdit* memo);

    // On the worker thread.
    void Add(QString line);
    // The run's last word: every line has been added. `records` are those of the run's files
    // that the screen keeps. Emits Ended.
    void Finish(RunOutcome outcome, std::vector<FileRecord> records = {});

    // On the user-interface thread: appends every pending line now.
    void Flush();
    // The outcome and the records that Finish left, once Ended has arrived.
    RunOutcome TakeOutcome();
    std::vector<FileRecord> TakeRecords();
    // The number the next line added will get: taken before a run starts, the number of its
    // first line.
    qint64 NextLineNumber();

    // The number of the added line a block of the memo shows, or -1 for one that was not added
    // here (the memo's title, text the user typed).
    static qint64 LineNumberOf(const QTextBlock& block);

signals:
    void Ended();
    // Sent by the line that finds the pending list empty.
    void LinesWaiting();

private:
    void ScheduleFlush();
    void NumberBlocks(const QStringList& lines, qint64 first_number);

    QPlainTextEdit* memo_;
    QTimer flush_timer_;
    QElapsedTimer since_flush_;

    std::mutex mutex_;
    QStringList pending_;
    qint64 lines_added_ = 0;
    RunOutcome outcome_;
    std::vector<FileRecord> records_;
};

}  // namespace kelmarin
