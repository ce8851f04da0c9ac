// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/result_hand_over.h"

#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <utility>

namespace kelmarin {
namespace {

// Characters that start a new block when the memo takes plain text. A result line holds one
// only when a scan file's label does; such a line spans several blocks and gets no number.
bool BreaksBlock(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
           c == QChar(0xfdd1);
}

// Block states are ints; numbers beyond them are left off, as if typed.
constexpr qint64 MaxNumber = std::numeric_limits<int>::max();

}  // namespace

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
        ++lines_added_;
    }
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

// Lines that come soon after a flush wait for the rest of the interval, so that a run's lines
// arrive in a few large appends; a line after a quiet spell shows at once.
void ResultHandOver::ScheduleFlush() {
    if (flush_timer_.isActive()) return;
    const auto waited = static_cast<int>(since_flush_.elapsed());
    flush_timer_.start(std::max(0, GatheringMs - waited));
}

void ResultHandOver::Flush() {
    QStringList lines;
    qint64 first_number = 0;
    {
        const std::lock_guard lock(mutex_);
        lines.swap(pending_);
        first_number = lines_added_ - lines.size();
    }
    since_flush_.restart();
    if (lines.isEmpty()) return;
    memo_->appendPlainText(lines.join(u'\n'));
    NumberBlocks(lines, first_number);
}

// The lines just appended are the memo's last blocks. A block is numbered only when its text is
// the line's, so a line that spans blocks can never lend its number to a neighbour's block.
void ResultHandOver::NumberBlocks(const QStringList& lines, qint64 first_number) {
    QTextBlock block = memo_->document()->lastBlock();
    for (qsizetype i = lines.size() - 1; i >= 0 && block.isValid(); --i) {
        const QString& line = lines[i];
        const auto breaks = std::count_if(line.begin(), line.end(), BreaksBlock);
        const qint64 number = first_number + i;
        if (breaks == 0 && number <= MaxNumber && block.text() == line) {
            block.setUserState(static_cast<int>(number));
        }
        for (qsizetype step = 0; step <= breaks && block.isValid(); ++step)
            block = block.previous();
    }
}

RunOutcome ResultHandOver::TakeOutcome() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcome_, RunOutcome{});
}

std::vector<FileRecord> ResultHandOver::TakeRecords() {
    const std::lock_guard lock(mutex_);
    return std::exchange(records_, {});
}

qint64 ResultHandOver::NextLineNumber() {
    const std::lock_guard lock(mutex_);
    return lines_added_;
}

qint64 ResultHandOver::LineNumberOf(const QTextBlock& block) {
    return block.isValid() ? block.userState() : -1;
}

}  // namespace kelmarin
