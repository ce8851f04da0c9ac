// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/result_list.h"

#include <QTextDocument>
#include <algorithm>
#include <limits>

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

ResultList::ResultList(QPlainTextEdit* memo, ResultHandOver& results)
    : QObject(memo), memo_(memo), results_(results) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &ResultList::Flush);
    connect(&results_, &ResultHandOver::LinesWaiting, this, &ResultList::ScheduleFlush,
            Qt::QueuedConnection);
    since_flush_.start();
}

// Lines that come soon after a flush wait for the rest of the interval, so that a run's lines
// arrive in a few large appends; a line after a quiet spell shows at once.
void ResultList::ScheduleFlush() {
    if (flush_timer_.isActive()) return;
    const auto waited = static_cast<int>(since_flush_.elapsed());
    flush_timer_.start(std::max(0, GatheringMs - waited));
}

void ResultList::Flush() {
    const QStringList lines = results_.TakeLines();
    since_flush_.restart();
    if (lines.isEmpty()) return;
    const qint64 first_number = lines_appended_;
    lines_appended_ += lines.size();
    memo_->appendPlainText(lines.join(u'\n'));
    NumberBlocks(lines, first_number);
}

// The lines just appended are the memo's last blocks. A block is numbered only when its text is
// the line's, so a line that spans blocks can never lend its number to a neighbour's block.
void ResultList::NumberBlocks(const QStringList& lines, qint64 first_number) {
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

qint64 ResultList::LineNumberOf(const QTextBlock& block) {
    return block.isValid() ? block.userState() : -1;
}

}  // namespace kelmarin
