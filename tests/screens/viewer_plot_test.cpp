// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's plot: a file that reads as a scan file is plotted beside its unchanged text with
// the settings screen's current texts, its markers where a run over the same file with the same
// settings reports them; a setting that does not convert is named instead; a file that is not
// a scan shows its text alone, in the viewer's own size. The plot is found by its accessible
// name and saves its picture through its button.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QtTest>
#include <string>

#include "framework/handler.h"
#include "screens/file_manager.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/accessible_find.h"
#include "tests/screens/support/modal_watch.h"
#include "tests/screens/support/plot_reading.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"
#include "tests/screens/support/screen_test_base.h"
#include "tests/screens/support/settings_texts.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace kelmarin;
using test_support::HangBoundMs;
using test_support::ModalWatch;
using test_support::TempDir;

namespace {

// The files the viewer is shown, by name.
std::string FileBytes(const std::string& name) {
    if (name == "st01_r1.txt") return test_support::SampleBytes(name);
    if (name == "peak.scn") return test_support::PeakScan("P1", 20.0).Text();
    if (name == "notes.txt") return "Lab notes\r\nno scan here\r\n";
    // A scan file the reader gives up on: a header word over its 64 KiB.
    if (name == "long_word.scn")
        return test_support::PeakScan(std::string(70000, 'x'), 20.0).Text();
    return {};
}

using Texts = test_support::SettingsTexts;

// The viewer as the user saw it before pressing RETURN.
struct Seen {
    bool modal = false;
    QSize size;
    QString text;
    bool plot_shown = false;
    test_support::ScanPlotReading plot;
    QObject* found_by_name = nullptr;
    QList<QRect> original_places;
};

}  // namespace

Q_DECLARE_METATYPE(Texts)

class ViewerPlotTest : public test_support::ScreenTestBase {
    Q_OBJECT

public:
    // The cases view file after file from the one main window, as a user would.
    ViewerPlotTest() : ScreenTestBase(Windows::BySuite, Modals::LeftToTheCases) {}

private slots:
    void initTestCase();

    void plotBesideTheText_data();
    void plotBesideTheText();
    void savesPictures_data();
    void savesPictures();
    void textAndPlotGrowWithTheWindow_data();
    void textAndPlotGrowWithTheWindow();

private:
    void SetTexts(const Texts& texts);
    // Double-clicks `name` in the file list and looks at the viewer before closing it.
    Seen View(const QString& name);
};

void ViewerPlotTest::initTestCase() {
    ScreenTestBase::initTestCase();
    for (const char* name : {"st01_r1.txt", "peak.scn", "notes.txt", "empty.txt", "long_word.scn"})
        Directory().Write(name, FileBytes(name));
    OpenWindows(QString::fromStdString(Directory().str()));
    Files().Show();
    QVERIFY(QTest::qWaitForWindowActive(&Files(), HangBoundMs));
}

void ViewerPlotTest::SetTexts(const Texts& texts) {
    test_support::EnterTexts(Settings(), texts);
}

Seen ViewerPlotTest::View(const QString& name) {
    QListWidget* files = FileListBox1(Files());
    const QList<QListWidgetItem*> items = files->findItems(name, Qt::MatchExactly);
    if (items.isEmpty()) return {};
    files->setCurrentItem(items.front());
    Seen seen;
    const ModalWatch watch([&](QWidget* window) {
        seen.modal = window == &Viewer();
        seen.size = Viewer().size();
        seen.text = OutBox(Viewer())->toPlainText();
        seen.plot_shown = PlotPanel(Viewer())->isVisible();
        seen.plot = test_support::ReadScanPlot(*PlotPanel(Viewer())->Plot());
        seen.found_by_name = test_support::FindAccessible(&Viewer(), QStringLiteral("Scan plot"));
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 Bevel1(Viewer()), Title1(Viewer()), FileName(Viewer()), ReturnFileList(Viewer()),
                 OutBox(Viewer())}) {
            seen.original_places << control->geometry();
        }
        ReturnFileList(Viewer())->click();
    });
    RunHandler([this] { Files().FileListBox1DblClick(&Files()); });
    return seen;
}

void ViewerPlotTest::plotBesideTheText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<bool>("plotted");
    // For a plotted file: compared with a run's summary line, or what stands instead.
    QTest::addColumn<bool>("measured");
    QTest::addColumn<QString>("instead");

    const Texts first{"9", "0.17", "0.66"};
    // The rows follow one another on the same viewer: the window widens and narrows in turn.
    QTest::newRow("a sample with the settings screen's first texts")
        << "st01_r1.txt" << first << true << true << QString();
    QTest::newRow("a file that is not a scan") << "notes.txt" << first << false << false << "";
    QTest::newRow("a sample, other smoothing and window")
        << "st01_r1.txt" << Texts{"3", "0.25", "0.6"} << true << true << QString();
    QTest::newRow("an empty file") << "empty.txt" << first << false << false << "";
    QTest::newRow("a scan file the reader gives up on")
        << "long_word.scn" << first << false << false << "";
    QTest::newRow("Vi does not convert") << "peak.scn" << Texts{"0", "x", "0.66"} << true << false
                                         << "No peak measured: the Vi setting is not usable.\n"
                                            "'x' is not a valid floating point value";
    QTest::newRow("Vf does not convert")
        << "peak.scn" << Texts{"0", "0.17", "0.6.6"} << true << false
        << "No peak measured: the Vf setting is not usable.\n"
           "'0.6.6' is not a valid floating point value";
    QTest::newRow("smoothing does not convert")
        << "peak.scn" << Texts{"", "0.17", "0.66"} << true << false
        << "No peak measured: the smoothing setting is not usable.\n"
           "'' is not a valid integer value";
    QTest::newRow("oxygen box cleared")
        << "peak.scn" << Texts{"0", "x", "y", false} << true << false << QString();
    QTest::newRow("a scan whose peak is 20")
        << "peak.scn" << Texts{"0", "0.17", "0.66"} << true << true << QString();
}

void ViewerPlotTest::plotBesideTheText() {
    QFETCH(QString, file);
    QFETCH(Texts, texts);
    QFETCH(bool, plotted);
    QFETCH(bool, measured);
    QFETCH(QString, instead);
    SetTexts(texts);

    const Seen seen = View(file);
    QVERIFY(seen.modal);
    // The text as ever, whether or not there is a plot.
    QString text = QString::fromStdString(FileBytes(file.toStdString()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.original_places, (QList<QRect>{{0, 0, 368, 44},
                                                 {8, 12, 100, 20},
                                                 {110, 10, 150, 24},
                                                 {272, 8, 88, 28},
                                                 {0, 44, 368, 377}}));
    QCOMPARE(seen.plot_shown, plotted);
    QCOMPARE(seen.found_by_name, plotted ? PlotPanel(Viewer())->Plot() : nullptr);
    if (!plotted) {
        QCOMPARE(seen.size, QSize(368, 421));
        return;
    }
    QVERIFY(seen.size.width() > 368 + 360);
    QCOMPARE(seen.size.height(), 421);
    QVERIFY(seen.plot.points > 0);
    if (measured) {
        const std::string line = test_support::SummaryOfOneFile(
            file.toStdString(), FileBytes(file.toStdString()), texts);
        QCOMPARE(seen.plot.Measured(), test_support::ReadingOfSummaryLine(line).Measured());
        QVERIFY(seen.plot.markers);
    } else {
        QVERIFY(!seen.plot.markers);
        QCOMPARE(seen.plot.message, instead);
        if (!texts.oxygen) QCOMPARE(seen.plot.status_heading, "Oxygen peak not measured");
    }
}

void ViewerPlotTest::savesPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");  // empty: the error box names the picture
    QTest::newRow("PNG") << "scan.png" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("PDF") << "scan.pdf" << QByteArray("%PDF-");
    QTest::newRow("a directory that is not there") << "missing/scan.png" << QByteArray();
}

void ViewerPlotTest::savesPictures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    SetTexts({"9", "0.17", "0.66"});
    Viewer().ShowScanPlot(QString::fromStdString(Directory().str()), QStringLiteral("st01_r1.txt"),
                          Settings().ChosenSettings());
    TempDir pictures;
    const QString path = QString::fromStdString(pictures.str()) + u'/' + name;
    PlotPanel(Viewer())->Buttons()->SetNameChooser([&](QWidget*) { return path; });

    const ModalWatch watch;
    PlotPanel(Viewer())->Buttons()->Save()->click();
    const std::string bytes = pictures.Read(name.toStdString());
    if (signature.isEmpty()) {
        QCOMPARE(watch.Boxes().size(), 1);
        QCOMPARE(watch.Boxes().front().title, QStringLiteral("Kelmarin"));
        QVERIFY(watch.Boxes().front().text.startsWith("Cannot save the picture '" + path + "'"));
        QVERIFY(bytes.empty());
    } else {
        QCOMPARE(watch.Count(), 0);
        QVERIFY(bytes.size() > 1000);
        QVERIFY(bytes.starts_with(signature.toStdString()));
    }
}

void ViewerPlotTest::textAndPlotGrowWithTheWindow_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("plotted");
    QTest::newRow("a scan: the text and the plot") << "peak.scn" << true;
    QTest::newRow("not a scan: the text alone") << "notes.txt" << false;
}

// Enlarged while it shows a file, the viewer gives the extra height to the text and the plot,
// the extra width to the text alone or a third to the text and the rest to the plot; the header
// row spans the text with RETURN at its right. Back at the size it opened at, every control is
// where it was. A picture of the plot is offered beside the file, as a PNG of its name.
void ViewerPlotTest::textAndPlotGrowWithTheWindow() {
    QFETCH(QString, file);
    QFETCH(bool, plotted);
    SetTexts({"0", "0.17", "0.66"});
    QListWidget* files = FileListBox1(Files());
    const QList<QListWidgetItem*> items = files->findItems(file, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    files->setCurrentItem(items.front());
    const QSize larger(240, 150);
    QSize opened;
    QList<QRect> before, grown, after;
    QString suggested;
    const ModalWatch watch([&](QWidget*) {
        const auto places = [this] {
            QList<QRect> rects;
            for (const QWidget* control : std::initializer_list<const QWidget*>{
                     Bevel1(Viewer()), FileName(Viewer()), ReturnFileList(Viewer()),
                     OutBox(Viewer()), PlotPanel(Viewer())})
                rects << control->geometry();
            return rects;
        };
        opened = Viewer().size();
        before = places();
        Viewer().resize(opened + larger);
        grown = places();
        Viewer().resize(opened);
        after = places();
        suggested = PlotPanel(Viewer())->Buttons()->SuggestedName();
        ReturnFileList(Viewer())->click();
    });
    RunHandler([this] { Files().FileListBox1DblClick(&Files()); });
    QCOMPARE(after, before);
    QCOMPARE(opened.height(), 421);
    const QRect bevel = grown[0], name = grown[1], back = grown[2], text = grown[3],
                plot = grown[4];
    const int text_wider = plotted ? larger.width() / 3 : larger.width();
    QCOMPARE(text.size(), QSize(368 + text_wider, 377 + larger.height()));
    QCOMPARE(bevel.width(), text.width());
    QCOMPARE(name.width(), 150 + text_wider);
    QCOMPARE(back.right(), bevel.right() - 8);
    QVERIFY(!name.intersects(back));
    if (plotted) {
        QCOMPARE(plot.height(), 405 + larger.height());
        QCOMPARE(plot.left(), text.right() + 9);
        QCOMPARE(plot.right(), opened.width() + larger.width() - 9);
        QCOMPARE(suggested,
                 QString::fromStdString(Directory().str()) + QStringLiteral("/peak.png"));
    }
}

KELMARIN_SCREEN_TEST_MAIN(ViewerPlotTest)

#include "viewer_plot_test.moc"
