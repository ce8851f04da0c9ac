// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review screen's result list: the lines a run hands over, appended in batches and numbered
// so that a double-click finds the file behind a line.

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>

#include "screens/result_hand_over.h"

namespace kelmarin {

// The review screen's result list: appends the lines a ResultHandOver brings to the memo, every
// waiting line in one go and at most once per gathering interval, so that a fast run costs the
// user-interface thread a few appends a second rather than one append and repaint per line.
//
// Lines are numbered in the order they are appended, from 0, across runs; each line's block in
// the memo carries its number, so that the screen can tell which run and file a line it is shown
// belongs to, whatever the user has typed into the memo meanwhile.
class ResultList : public QObject {
    Q_OBJECT

public:
    static constexpr int GatheringMs = 100;

    // Lives as long as `memo`, as its child; `results` outlives it.
    ResultList(QPlainTextEdit* memo, ResultHandOver& results);

    // Appends every waiting line now.
    void Flush();
    // The number the next line appended will get: taken before a run starts, once the lines of
    // the runs before have been appended, the number of its first line.
    qint64 NextLineNumber() const { return lines_appended_; }

    // The number of the appended line a block of the memo shows, or -1 for one that was not
    // appended here (the memo's title, text the user typed).
    static qint64 LineNumberOf(const QTextBlock& block);

private:
    void ScheduleFlush();
    void NumberBlocks(const QStringList& lines, qint64 first_number);

    QPlainTextEdit* memo_;
    ResultHandOver& results_;
    QTimer flush_timer_;
    QElapsedTimer since_flush_;
    qint64 lines_appended_ = 0;
};

}  // namespace kelmarin
