// SPDX-License-Identifier: GPL-3.0-or-later
// The review screen's result list: each line appended to the memo carries its number in its
// block, which a double-click on the memo finds its run and file by.

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include "screens/result_hand_over.h"
#include "screens/result_list.h"
#include "tests/screens/support/memo_lines.h"

using kelmarin::ResultHandOver;
using kelmarin::ResultList;

using kelmarin::test_support::ResultLines;

class ResultListTest : public QObject {
    Q_OBJECT

private slots:
    void blocksCarryTheirLinesNumbers();
};

// Numbers count every line handed over, across appends; the memo's title and text the user
// typed have none, and a line that the memo splits into blocks (a label holding a paragraph
// separator) gets none either, without shifting its neighbours' numbers.
void ResultListTest::blocksCarryTheirLinesNumbers() {
    QPlainTextEdit memo(QStringLiteral("Filename       O2 (na)"));
    ResultHandOver results;
    ResultList list(&memo, results);
    for (const QString& line : ResultLines(3, QStringLiteral("A"))) results.Add(line);
    list.Flush();
    QTextCursor typing(memo.document());
    typing.movePosition(QTextCursor::End);
    typing.insertText(QStringLiteral("\nA1 looked odd"));
    const QString split = QStringLiteral("X") + QChar::ParagraphSeparator + QStringLiteral("Y   2");
    for (const QString& line : {QStringLiteral("B1   1"), split, QStringLiteral("B3   3")})
        results.Add(line);
    list.Flush();

    QList<qint64> numbers;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        numbers << ResultList::LineNumberOf(block);
    QCOMPARE(numbers, (QList<qint64>{-1, 0, 1, 2, -1, 3, -1, -1, 5}));
    QCOMPARE(list.NextLineNumber(), qint64{6});
}

QTEST_MAIN(ResultListTest)
#include "result_list_test.moc"
