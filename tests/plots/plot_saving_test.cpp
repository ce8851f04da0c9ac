// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures: PNG and PDF files written from a plot, the Save button with its name chooser and
// error reporter, and the PNG bytes the batch tool writes.
#include "plots/plot_saving.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/protected_files.h"
#include "plots/plot_pictures.h"
#include "plots/scan_plot_panel.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

using test_support::PeakScan;
using test_support::RunFixture;
using test_support::TempDir;

// The eight bytes that open a PNG file. The hex escape ends at 'P', which is not a hex digit, and
// there is no zero byte among them, so the literal reaches the string whole.
const std::string PngSignature = "\x89PNG\r\n\x1a\n";

// Writes scan.txt into the run's directory and analyses it with a fresh engine state that lives
// only for this call, so a test that looks through the directory finds that file there too.
ScanAnalysis Analysis(const RunFixture& run) {
    auto state = std::make_unique<EngineState>();
    return AnalyseScanFile(run.dir.Write("scan.txt", PeakScan("S1", 20.0).Text()), run.settings,
                           ".", *state);
}

// The signature alone would pass for a damaged file, so the bytes are decoded too: when decoding
// fails the image is null, its size is 0 by 0, and the size check fails.
void ExpectPng(const std::string& bytes) {
    EXPECT_TRUE(bytes.starts_with(PngSignature));
    const QImage image = QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
    EXPECT_EQ(image.size(), QSize(PictureWidth, PictureHeight));
}

TEST(PlotSaving, PngAndPdfByTheNamesEnding) {
    struct Case {
        std::string name;
        std::string signature;
    };
    // The upper-case ending shows that the format is chosen without regard to case.
    const std::vector<Case> cases = {
        {"plot.png", PngSignature},
        {"plot.PDF", "%PDF-"},
        {"plot.pdf", "%PDF-"},
    };
    RunFixture run;
    ScanPlotPanel panel;
    panel.ShowAnalysis(Analysis(run));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavePlot(*panel.Plot(), QString::fromStdString(run.dir.str() + "/" + c.name));
        const std::string bytes = run.dir.Read(c.name);
        // A PDF is not decoded here, so this floor is what catches a file that stops soon after
        // its signature.
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_TRUE(bytes.starts_with(c.signature));
        if (c.signature == PngSignature) ExpectPng(bytes);
    }
}

TEST(PlotSaving, PictureThatCannotBeWrittenIsExplained) {
    struct Case {
        std::string path;
        std::string message;
    };
    RunFixture run;
    const std::string dir = run.dir.str();
    // The link's target. Its four letters are compared after the loop, which shows whether a save
    // wrote through the link.
    const std::string kept = run.dir.Write("kept.png", "kept");
    ASSERT_EQ(::symlink(kept.c_str(), (dir + "/link.png").c_str()), 0);
    // An ordinary open of a FIFO for writing waits for a reader, and there is none here: a save
    // that opened it before looking at its kind would hang the test.
    ASSERT_EQ(::mkfifo((dir + "/fifo.pdf").c_str(), 0600), 0);
    const std::string refused = "; an output is only written into a plain file";
    const std::vector<Case> cases = {
        {dir + "/plot.jpg",
         "Cannot save the picture '" + dir + "/plot.jpg': the name must end in .png or .pdf"},
        {dir + "/missing/plot.png",
         "Cannot save the picture '" + dir + "/missing/plot.png': No such file or directory"},
        {dir + "/link.png",
         "Cannot save the picture '" + dir + "/link.png': it is a symbolic link" + refused},
        {dir + "/fifo.pdf",
         "Cannot save the picture '" + dir + "/fifo.pdf': it is a FIFO" + refused},
    };
    ScanPlotPanel panel;
    panel.ShowAnalysis(Analysis(run));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            SavePlot(*panel.Plot(), QString::fromStdString(c.path));
            // Reached only when SavePlot returns. The failure is not fatal, so the remaining paths
            // are still tried.
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // Nothing behind the link changed, and no temporary file stayed.
    EXPECT_EQ(run.dir.Read("kept.png"), "kept");
    for (const auto& entry : std::filesystem::directory_iterator(run.dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kelmarin-")) << entry.path();
}

// The Save button writes where the chooser says, does nothing when it is cancelled, and hands a
// failure to the window's error reporter instead of throwing it into the event loop.
TEST(PlotSaving, SaveButton) {
    RunFixture run;
    ScanPlotPanel panel;
    panel.ShowAnalysis(Analysis(run));
    // The chooser and the reporter capture these locals by reference: setting `chosen` before a
    // click decides that click's answer, and the button must not be clicked once they are gone.
    QString chosen;
    std::vector<QString> reported;
    PlotButtons& buttons = *panel.Buttons();
    buttons.SetNameChooser([&](QWidget*) { return chosen; });
    buttons.SetErrorReporter([&](const QString& message) { reported.push_back(message); });

    chosen = QString::fromStdString(run.dir.str() + "/saved.png");
    buttons.Save()->click();
    EXPECT_TRUE(run.dir.Read("saved.png").starts_with(PngSignature));

    // An empty name stands for a cancelled chooser. The check below covers the successful save
    // above as well, since `reported` is not cleared in between.
    chosen.clear();
    buttons.Save()->click();
    EXPECT_TRUE(reported.empty());

    chosen = QString::fromStdString(run.dir.str() + "/missing/saved.pdf");
    buttons.Save()->click();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("missing/saved.pdf")));
}

// A picture never takes the place of a file of the run or of its reports, however the name is
// spelt; a name beside them is saved.
TEST(PlotSaving, SaveButtonRefusesTheRunsFiles) {
    struct Case {
        std::string name;
        // What the message says the name belongs to; empty when the save must succeed.
        std::string taken;
    };
    RunFixture run;
    const std::string dir = run.dir.str();
    const std::string scan = run.dir.Write("scan.png", "a scan named like a picture");
    ASSERT_EQ(::symlink(scan.c_str(), (dir + "/alias.png").c_str()), 0);
    // The link and the .txt name must be refused as files of the run, not for being a link or for
    // their ending, so this check has to come before those of SavePlot. The last name is listed
    // but not on disk, and is refused all the same.
    const std::vector<Case> cases = {
        {"scan.png", "the listed file 'scan.png'"},
        {"./sub/../scan.png", "the listed file 'scan.png'"},
        {"alias.png", "the listed file 'scan.png'"},
        {"KelmarinPlot.txt", "the plot report '" + dir + "/KelmarinPlot.txt'"},
        {"KelmarinSummary.txt.png", ""},
        {"not-yet.png", "the listed file 'not-yet.png'"},
    };
    // The path through "sub/.." resolves only if that directory exists.
    std::filesystem::create_directory(run.dir.path() / "sub");
    ScanPlotPanel panel;
    panel.ShowAnalysis(Analysis(run));
    QString chosen;
    std::vector<QString> reported;
    PlotButtons& buttons = *panel.Buttons();
    buttons.SetNameChooser([&](QWidget*) { return chosen; });
    buttons.SetErrorReporter([&](const QString& message) { reported.push_back(message); });
    buttons.SetProtectedFiles([&] {
        AnalysisSettings run_settings;
        run_settings.Directory = dir;
        run_settings.FileNames = {"scan.png", "not-yet.png"};
        return ProtectedFiles::OfRun(run_settings);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, reports from earlier cases would add to the count of one expected below.
        reported.clear();
        chosen = QString::fromStdString(dir + "/" + c.name);
        buttons.Save()->click();
        if (c.taken.empty()) {
            EXPECT_TRUE(reported.empty());
            EXPECT_TRUE(run.dir.Read(c.name).starts_with(PngSignature));
            continue;
        }
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].toStdString(), "The picture was not saved: '" + dir + "/" + c.name +
                                                 "' is " + c.taken +
                                                 ", which a picture never replaces");
    }
    // Three of the cases lead to this file: its own name, the detour through sub, and the link.
    EXPECT_EQ(run.dir.Read("scan.png"), "a scan named like a picture");
    EXPECT_FALSE(std::filesystem::exists(run.dir.path() / "not-yet.png"));
}

TEST(PicturesWithoutDisplay, PngBytesOfBothPlots) {
    RunFixture run;
    PlotPictures pictures;
    ExpectPng(pictures.ScanPng(Analysis(run)));
    // An empty profile must still give a picture of full size.
    ExpectPng(pictures.ProfilePng({}));
}

}  // namespace
}  // namespace kelmarin
