// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the list of files to be analysed, as plain operations on texts: which drops are
// accepted, what each operation leaves in the list, the counter's text and whether Start may be
// pressed.

#include <QStringList>
#include <QtTest>

#include "screens/analysis_list.h"

using kelmarin::AnalysisList;

namespace {

// One step of a scenario, written as the user's action:
//   "drop NAME"    a drop of NAME from the file list (already accepted)
//   "all A|B|C"    "Add All Files" with a file list of A, B, C ("all" alone: an empty file list)
//   "last"         "Clear LAST"
//   "clear"        "Clear LIST" or an activation of the window
void Apply(AnalysisList& list, const QString& step) {
    const QString verb = step.section(u' ', 0, 0);
    const QString argument = step.section(u' ', 1);
    if (verb == u"drop") {
        list.Drop(argument);
    } else if (verb == u"all") {
        list.AddAll(argument.isEmpty() ? QStringList() : argument.split(u'|'));
    } else if (verb == u"last") {
        list.RemoveLast();
    } else if (verb == u"clear") {
        list.Clear();
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

AnalysisList After(const QStringList& steps) {
    AnalysisList list;
    for (const QString& step : steps) Apply(list, step);
    return list;
}

}  // namespace

class AnalysisListTest : public QObject {
    Q_OBJECT

private slots:
    void startsEmptyWithStartDisabled();
    void operations_data();
    void operations();
    void acceptsDrop_data();
    void acceptsDrop();
    void counterText_data();
    void counterText();
};

void AnalysisListTest::startsEmptyWithStartDisabled() {
    const AnalysisList list;
    QVERIFY(list.Entries().isEmpty());
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.CounterText(), QStringLiteral("    0"));
    QVERIFY(!list.StartEnabled());
}

void AnalysisListTest::operations_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("startEnabled");

    using L = QStringList;
    // Drops: always appended at the end; one entry is enough for Start.
    QTest::newRow("one drop") << L{"drop a.txt"} << L{"a.txt"} << true;
    QTest::newRow("drops keep their order")
        << L{"drop c.txt", "drop a.txt", "drop B.txt"} << L{"c.txt", "a.txt", "B.txt"} << true;
    QTest::newRow("drop after clear") << L{"drop a", "clear", "drop b"} << L{"b"} << true;

    // "Add All Files": entry i of the file list goes to position i, replacing or appending; two
    // entries are needed before it enables Start, and it never disables it.
    QTest::newRow("add all five on empty")
        << L{"all a|B|c|D|e"} << L{"a", "B", "c", "D", "e"} << true;
    QTest::newRow("add all one on empty") << L{"all only.txt"} << L{"only.txt"} << false;
    QTest::newRow("add all one, then a drop enables")
        << L{"all only.txt", "drop other.txt"} << L{"only.txt", "other.txt"} << true;
    QTest::newRow("add all three over two drops")
        << L{"drop x", "drop y", "all a|b|c"} << L{"a", "b", "c"} << true;
    QTest::newRow("add all two over four drops keeps the tail")
        << L{"drop w", "drop x", "drop y", "drop z", "all a|b"} << L{"a", "b", "y", "z"} << true;
    QTest::newRow("add all with an empty file list on empty") << L{"all"} << L{} << false;
    QTest::newRow("add all with an empty file list after a drop")
        << L{"drop a", "all"} << L{"a"} << true;
    QTest::newRow("add all one over an enabled list keeps Start")
        << L{"drop a", "all b"} << L{"b"} << true;
    QTest::newRow("add all makes no comparison")
        << L{"drop b", "drop c", "all c"} << L{"c", "c"} << true;
    QTest::newRow("add all twice gives the file list once")
        << L{"all a|b", "all a|b"} << L{"a", "b"} << true;
    QTest::newRow("add all one after clear stays disabled")
        << L{"all a|b", "clear", "all a"} << L{"a"} << false;

    // The reports and the peaks table of an earlier run are left out, and the names after them
    // move up: entry i of the file list without them goes to position i.
    QTest::newRow("add all leaves out both reports")
        << L{"all a|b|KelmarinPlot.txt|KelmarinSummary.txt|x"} << L{"a", "b", "x"} << true;
    QTest::newRow("add all leaves out the peaks table")
        << L{"all KelmarinPeaks.csv|a|KelmarinPlot.txt|b|KelmarinSummary.txt"} << L{"a", "b"}
        << true;
    QTest::newRow("add all keeps names that only resemble the peaks table")
        << L{"all kelmarinpeaks.csv|KelmarinPeaks.csv.bak|KelmarinPeaks"}
        << L{"kelmarinpeaks.csv", "KelmarinPeaks.csv.bak", "KelmarinPeaks"} << true;
    QTest::newRow("add all over drops: names after a report fill its position")
        << L{"drop w", "drop x", "drop y", "all KelmarinPlot.txt|a|KelmarinSummary.txt"}
        << L{"a", "x", "y"} << true;
    QTest::newRow("add all of the reports alone changes nothing")
        << L{"drop w", "all KelmarinPlot.txt|KelmarinSummary.txt"} << L{"w"} << true;
    QTest::newRow("add all of the reports and one file leaves Start disabled")
        << L{"all KelmarinPlot.txt|a|KelmarinSummary.txt"} << L{"a"} << false;
    QTest::newRow("add all keeps names that only resemble the reports")
        << L{"all kelmarinplot.txt|KELMARINSUMMARY.TXT|KelmarinPlot.txt.bak|old_KelmarinPlot.txt|"
             "KelmarinSummary"}
        << L{"kelmarinplot.txt", "KELMARINSUMMARY.TXT", "KelmarinPlot.txt.bak",
             "old_KelmarinPlot.txt", "KelmarinSummary"}
        << true;
    QTest::newRow("a report dropped on purpose is taken")
        << L{"drop KelmarinSummary.txt", "drop a"} << L{"KelmarinSummary.txt", "a"} << true;
    QTest::newRow("add all does not take out a report dropped before")
        << L{"drop a", "drop b", "drop KelmarinPlot.txt", "all x|KelmarinPlot.txt"}
        << L{"x", "b", "KelmarinPlot.txt"} << true;

    // "Clear LAST": removes the last entry; only removing the only entry disables Start.
    QTest::newRow("clear last of two keeps Start")
        << L{"drop a", "drop b", "last"} << L{"a"} << true;
    QTest::newRow("clear last of the only entry disables Start")
        << L{"drop a", "drop b", "last", "last"} << L{} << false;
    QTest::newRow("clear last on empty changes nothing")
        << L{"drop a", "drop b", "last", "last", "last"} << L{} << false;
    QTest::newRow("clear last on a fresh list") << L{"last"} << L{} << false;
    QTest::newRow("clear last removes the last, not the first")
        << L{"drop a", "drop b", "drop c", "last"} << L{"a", "b"} << true;
    QTest::newRow("clear last of the one entry Add All gave") << L{"all a", "last"} << L{} << false;

    // "Clear LIST" and activation.
    QTest::newRow("clear empties and disables") << L{"drop a", "drop b", "clear"} << L{} << false;
    QTest::newRow("clear on empty") << L{"clear"} << L{} << false;
}

void AnalysisListTest::operations() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(bool, startEnabled);

    const AnalysisList list = After(steps);
    QCOMPARE(list.Entries(), entries);
    QCOMPARE(list.Count(), entries.size());
    QCOMPARE(list.StartEnabled(), startEnabled);
    QCOMPARE(list.CounterText(), QStringLiteral("    ") + QString::number(entries.size()));
}

void AnalysisListTest::acceptsDrop_data() {
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("fromFileList");
    QTest::addColumn<QString>("selectedName");
    QTest::addColumn<bool>("accepted");

    using L = QStringList;
    QTest::newRow("empty list, from the file list") << L{} << true << "a.txt" << true;
    QTest::newRow("empty list, another source") << L{} << false << "a.txt" << false;
    QTest::newRow("new name") << L{"a.txt"} << true << "b.txt" << true;
    QTest::newRow("new name, another source") << L{"a.txt"} << false << "b.txt" << false;
    QTest::newRow("same name") << L{"a.txt"} << true << "a.txt" << false;
    QTest::newRow("same name held first of three")
        << L{"a.txt", "b.txt", "c.txt"} << true << "a.txt" << false;
    QTest::newRow("same name held in the middle")
        << L{"a.txt", "b.txt", "c.txt"} << true << "b.txt" << false;
    QTest::newRow("other letter case") << L{"scan1.txt"} << true << "SCAN1.TXT" << true;
    QTest::newRow("one letter in other case") << L{"scan1.txt"} << true << "Scan1.txt" << true;
    QTest::newRow("held name is a prefix") << L{"scan1"} << true << "scan1.txt" << true;
    QTest::newRow("name is a prefix of a held one") << L{"scan1.txt"} << true << "scan1" << true;
    QTest::newRow("trailing blank differs") << L{"scan1.txt"} << true << "scan1.txt " << true;
    QTest::newRow("accented letter, same") << L{"café.txt"} << true << "café.txt" << false;
    QTest::newRow("accented letter, other case") << L{"café.txt"} << true << "CAFÉ.txt" << true;
}

void AnalysisListTest::acceptsDrop() {
    QFETCH(QStringList, held);
    QFETCH(bool, fromFileList);
    QFETCH(QString, selectedName);
    QFETCH(bool, accepted);

    AnalysisList list;
    for (const QString& name : held) list.Drop(name);
    QCOMPARE(list.AcceptsDrop(fromFileList, selectedName), accepted);
    // Asking changes nothing.
    QCOMPARE(list.Entries(), held);
}

void AnalysisListTest::counterText_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << 0 << "    0";
    QTest::newRow("one") << 1 << "    1";
    QTest::newRow("nine") << 9 << "    9";
    QTest::newRow("twelve") << 12 << "    12";
    QTest::newRow("a hundred and five") << 105 << "    105";
}

void AnalysisListTest::counterText() {
    QFETCH(int, entries);
    QFETCH(QString, text);

    QStringList names;
    for (int i = 0; i < entries; ++i) names << QStringLiteral("f%1").arg(i);
    AnalysisList list;
    list.AddAll(names);
    QCOMPARE(list.CounterText(), text);
}

QTEST_APPLESS_MAIN(AnalysisListTest)
#include "analysis_list_test.moc"
