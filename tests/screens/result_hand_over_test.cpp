// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over of result lines from a run's worker thread to the review screen's memo, through
// the result list as the screen has it: every line arrives whole, in order and before the run's
// end is handled, with the run's records; lines that pile up while the user-interface thread is
// busy go into the memo together.

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>
#include <thread>

#include "screens/result_hand_over.h"
#include "screens/result_list.h"
#include "tests/screens/support/memo_lines.h"
#include "tests/screens/support/screen_suite.h"

using kelmarin::ResultHandOver;
using kelmarin::ResultList;
using kelmarin::RunOutcome;

using kelmarin::test_support::HangBoundMs;

using kelmarin::test_support::ResultLines;

class ResultHandOverTest : public QObject {
    Q_OBJECT

private slots:
    void linesArriveWholeInOrderBeforeTheEnd_data();
    void linesArriveWholeInOrderBeforeTheEnd();
    void waitingLinesGoInOneAppend();
};

void ResultHandOverTest::linesArriveWholeInOrderBeforeTheEnd_data() {
    QTest::addColumn<int>("line_count");
    QTest::addColumn<bool>("completed");
    QTest::newRow("no lines, failed run") << 0 << false;
    QTest::newRow("one line") << 1 << true;
    QTest::newRow("20000 lines") << 20000 << true;
}

// The worker adds its lines as fast as it can while this thread keeps taking them; when the
// end arrives, the memo must already be complete once the pending lines are taken, as the
// review screen does it.
void ResultHandOverTest::linesArriveWholeInOrderBeforeTheEnd() {
    QFETCH(int, line_count);
    QFETCH(bool, completed);
    QPlainTextEdit memo(QStringLiteral("Filename       O2 (na)"));
    ResultHandOver results;
    ResultList list(&memo, results);
    const QStringList lines = ResultLines(line_count, QStringLiteral("S"));

    QString memo_at_end;
    RunOutcome outcome_at_end;
    std::vector<kelmarin::FileRecord> records_at_end;
    bool ended = false;
    QObject::connect(&results, &ResultHandOver::Ended, &memo, [&] {
        list.Flush();
        memo_at_end = memo.toPlainText();
        outcome_at_end = results.TakeOutcome();
        records_at_end = results.TakeRecords();
        ended = true;
    });

    std::thread worker([&] {
        for (const QString& line : lines) results.Add(line);
        RunOutcome outcome;
        outcome.completed = completed;
        outcome.failure = completed ? "" : "stopped";
        outcome.report_problems = {"plot report: full"};
        kelmarin::FileRecord record;
        record.Name = "s3.txt";
        record.Statistics.emplace().AverageText = "11.000";
        results.Finish(outcome, {record});
    });
    QVERIFY(QTest::qWaitFor([&] { return ended; }, HangBoundMs));
    worker.join();

    QStringList expected{QStringLiteral("Filename       O2 (na)")};
    expected += lines;
    QCOMPARE(memo_at_end.split(u'\n'), expected);
    QCOMPARE(outcome_at_end.completed, completed);
    QCOMPARE(outcome_at_end.failure, std::string(completed ? "" : "stopped"));
    QCOMPARE(outcome_at_end.report_problems, std::vector<std::string>{"plot report: full"});
    QCOMPARE(records_at_end.size(), std::size_t{1});
    QCOMPARE(records_at_end.front().Name, std::string("s3.txt"));
    QCOMPARE(records_at_end.front().Statistics->AverageText, std::string("11.000"));
    // Taken once: nothing is left for a later end.
    QCOMPARE(results.TakeOutcome().report_problems, std::vector<std::string>{});
    QVERIFY(results.TakeRecords().empty());
}

// Lines added while this thread does not look are all taken in one append, however many.
void ResultHandOverTest::waitingLinesGoInOneAppend() {
    QPlainTextEdit memo(QStringLiteral("Filename       O2 (na)"));
    ResultHandOver results;
    ResultList list(&memo, results);
    QSignalSpy appends(&memo, &QPlainTextEdit::textChanged);
    const QStringList first = ResultLines(5000, QStringLiteral("A"));
    const QStringList second = ResultLines(5000, QStringLiteral("B"));

    for (const QStringList* batch : {&first, &second}) {
        std::thread worker([&] {
            for (const QString& line : *batch) results.Add(line);
        });
        worker.join();
        const int blocks = memo.blockCount() + static_cast<int>(batch->size());
        QVERIFY(QTest::qWaitFor([&] { return memo.blockCount() == blocks; }, HangBoundMs));
    }

    QCOMPARE(appends.count(), 2);
    QCOMPARE(memo.toPlainText(), QStringLiteral("Filename       O2 (na)\n") + first.join(u'\n') +
                                     u'\n' + second.join(u'\n'));
}

QTEST_MAIN(ResultHandOverTest)
#include "result_hand_over_test.moc"
