// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog of the tables and pictures: it opens at the name it suggests, and a name typed
// without an ending gets the chosen kind's before the dialog looks for an existing file, so that
// it asks about the file it will write and writes the file it asked about.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <utility>
#include <vector>

#include "plots/save_dialog.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::TempDir;

namespace {

const std::vector<SavedKind> Table{{QStringLiteral("CSV table (*.csv)"), QStringLiteral("csv")}};
const std::vector<SavedKind> Picture{
    {QStringLiteral("PNG picture (*.png)"), QStringLiteral("png")},
    {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("pdf")}};

// What the dialog showed and asked, and what it gave back.
struct Answered {
    QString directory;
    QString name;
    QStringList questions;
    QString chosen;
};

// Answers the save dialog as its user would, and the question it may ask whether to replace a
// file. The dialog asks from inside its Save, in a loop of its own: Save is pressed from a queued
// call, not from the timer, which is not called again while it runs.
class DialogAnswer {
public:
    DialogAnswer(std::function<void(QFileDialog*)> fill, bool replace, Answered& answered)
        : fill_(std::move(fill)), replace_(replace), answered_(answered) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }

private:
    void Tick() {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !window->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            answered_.questions << box->text();
            box->button(replace_ ? QMessageBox::Yes : QMessageBox::No)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(window);
        if (dialog == nullptr || pressing_) return test_support::CloseModal(window);
        // Still open after its Save: the user declined to replace; the dialog is cancelled.
        if (dialog == filled_) return dialog->reject();
        filled_ = dialog;
        fill_(dialog);
        pressing_ = true;
        QMetaObject::invokeMethod(
            dialog,
            [this, dialog] {
                // As the Save button does; QFileDialog keeps its own accept() protected.
                static_cast<QDialog*>(dialog)->accept();
                pressing_ = false;
            },
            Qt::QueuedConnection);
    }

    std::function<void(QFileDialog*)> fill_;
    bool replace_;
    Answered& answered_;
    QTimer timer_;
    QPointer<QFileDialog> filled_;
    bool pressing_ = false;
};

}  // namespace

class SaveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test_support::FilterPlatformNoise(); }
    void endingBeforeTheQuestion_data();
    void endingBeforeTheQuestion();
};

void SaveDialogTest::endingBeforeTheQuestion_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("typed");  // empty: the suggested name as it stands
    QTest::addColumn<bool>("replace");   // the answer to a question whether to replace
    QTest::addColumn<QString>("asked");  // the file the question names; empty: none asked
    QTest::addColumn<QString>("chosen");

    QTest::newRow("a table without its ending, whose file with it exists")
        << false << 0 << "important" << true << "important.csv"
        << "important.csv";
    QTest::newRow("the same, not to be replaced: nothing chosen")
        << false << 0 << "important" << false << "important.csv"
        << "";
    QTest::newRow("a table under a name with another ending, which exists")
        << false << 0 << "st01_r1.txt" << true << "st01_r1.txt"
        << "st01_r1.txt";
    QTest::newRow("a new table without its ending") << false << 0 << "fresh" << true << ""
                                                    << "fresh.csv";
    QTest::newRow("the table's suggested name") << false << 0 << "" << true << ""
                                                << "KelmarinResults.csv";
    QTest::newRow("a picture as PDF, without its ending, which exists")
        << true << 1 << "plot" << true << "plot.pdf"
        << "plot.pdf";
    QTest::newRow("a picture as PNG, the first kind") << true << 0 << "scan" << true << ""
                                                      << "scan.png";
}

void SaveDialogTest::endingBeforeTheQuestion() {
    QFETCH(bool, picture);
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(bool, replace);
    QFETCH(QString, asked);
    QFETCH(QString, chosen);
    TempDir dir;
    for (const char* name : {"important.csv", "st01_r1.txt", "plot.pdf", "plot.png"})
        dir.Write(name, "there before\n");
    const QString directory = QString::fromStdString(dir.str());
    const QString suggested =
        picture ? QStringLiteral("profile.png") : QStringLiteral("KelmarinResults.csv");

    Answered answered;
    const DialogAnswer answer(
        [&](QFileDialog* dialog) {
            QCOMPARE(dialog->objectName(), QString::fromLatin1(SaveDialogName));
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            answered.directory = dialog->directory().absolutePath();
            answered.name = edit->text();
            if (filter > 0) {
                auto* kinds = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY(kinds != nullptr);
                for (int step = 0; step < filter; ++step) QTest::keyClick(kinds, Qt::Key_Down);
            }
            if (!typed.isEmpty()) edit->setText(typed);
        },
        replace, answered);
    answered.chosen = AskSaveName(nullptr, QStringLiteral("Save"), directory + u'/' + suggested,
                                  picture ? Picture : Table);

    QCOMPARE(QDir(answered.directory).canonicalPath(), QDir(directory).canonicalPath());
    QCOMPARE(answered.name, suggested);
    if (asked.isEmpty()) {
        QCOMPARE(answered.questions, QStringList());
    } else {
        QCOMPARE(answered.questions.size(), 1);
        QVERIFY2(answered.questions.front().startsWith(asked + QStringLiteral(" already exists")),
                 qPrintable(answered.questions.front()));
    }
    QCOMPARE(answered.chosen.isEmpty() ? QString() : QFileInfo(answered.chosen).fileName(), chosen);
    if (!chosen.isEmpty())
        QCOMPARE(QDir(QFileInfo(answered.chosen).absolutePath()).canonicalPath(),
                 QDir(directory).canonicalPath());
    // Nothing was written: the dialog only chooses.
    QCOMPARE(dir.Read("important.csv"), std::string("there before\n"));
}

KELMARIN_SCREEN_TEST_MAIN(SaveDialogTest)
#include "save_dialog_test.moc"
