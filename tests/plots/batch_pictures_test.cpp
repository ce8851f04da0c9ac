// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the batch tool's --plots for a run of several analytes: profile.png stays
// oxygen's, and every other analyte with statistics gets profile-NAME.png, its name made a file
// name like a scan picture's, clear of every other picture's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plots/plot_pictures.h"
#include "tests/plots/two_peak_scan.h"
#include "tools/kelmarin-batch/picture_names.h"
#include "tools/kelmarin-batch/picture_output.h"

// The plots module's entry, as the batch tool loads it.
extern "C" kelmarin::PictureOutput* KelmarinBatchPictures(
    const kelmarin::OutputOptions& options, const kelmarin::AnalysisSettings& settings,
    const kelmarin::EngineState& state, const std::string& decimal_separator,
    const kelmarin::ProtectedFiles& kept);

namespace kelmarin {
namespace {

using test_support::RunFixture;
using test_support::ScanFile;
using test_support::SecondVf;
using test_support::SecondVi;
using test_support::TwoPeakScan;

// Hands every file to the pictures as the batch tool does.
class PictureSink final : public ResultSink {
public:
    explicit PictureSink(PictureOutput& pictures) : pictures_(pictures) {}
    void AppendLine(const std::string&) override {}
    void FileDone(const FileRecord& record) override {
        pictures_.FileDone(record);
        records.push_back(record);
    }
    std::vector<FileRecord> records;

private:
    PictureOutput& pictures_;
};

bool IsPng(const std::string& bytes) {
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

TEST(BatchPictures, OneProfileForEveryAnalyteWithStatistics) {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.settings.ReplicatesText = "2";
    run.settings.OmitText = "0";
    run.settings.OtherPeaks = {{true, "HS-", SecondVi, SecondVf, {"2", "1"}, {}},
                               {true, "Fe/S", SecondVi, SecondVf, {}, {}},
                               // Beyond the scan: no point, so no statistics and no profile.
                               {true, "Mn", "5", "6", {}, {}}};
    run.Add("a", TwoPeakScan("S", 9.0, 5.0));
    run.Add("b", TwoPeakScan("S", 11.0, 8.0));
    // Listed under the name HS-'s profile would take.
    run.Add("profile-HS-", TwoPeakScan("S", 9.0, 5.0));
    run.Add("d", TwoPeakScan("S", 11.0, 8.0));
    const std::string directory = run.dir.str() + "/pictures";

    OutputOptions options;
    options.plots_directory = directory;
    const std::unique_ptr<PictureOutput> pictures(KelmarinBatchPictures(
        options, run.settings, *run.state, ".", ProtectedFiles::OfRun(run.settings)));
    PictureSink sink(*pictures);
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    pictures->Finish(true);
    EXPECT_TRUE(pictures->Problems().empty());

    // Nothing else: no profile of oxygen besides profile.png, none of Mn, which has no point.
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written,
              (std::set<std::string>{"a.png", "b.png", "profile-HS-.png", "d.png", "profile.png",
                                     "profile-HS--2.png", "profile-Fe_S.png"}));
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsPng(run.dir.Read("pictures/" + name)));
    }
}

// --leave-out-flagged and --profile-along reach every profile: each is the picture of the
// profile so asked for, drawn from every record of the run (the flagged replicates that a
// recount leaves out are on records that complete no sample), and not the default one.
TEST(BatchPictures, ProfilesAsTheOptionsAsk) {
    RunFixture run;
    run.settings.SmoothingText = "0";
    run.settings.ReplicatesText = "3";
    run.settings.OmitText = "0";
    run.settings.OtherPeaks = {{true, "HS-", SecondVi, SecondVf, {}, {}}};
    // A height below 0 is flagged: the first sample counts one of oxygen's and one of HS-'s.
    const std::vector<std::vector<std::pair<double, double>>> samples = {
        {{9.0, 5.0}, {-3.0, 8.0}, {11.5, -1.0}}, {{19.0, 2.0}, {21.25, 3.5}, {20.0, 3.0}}};
    int file = 0;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        for (const auto& [oxygen, second] : samples[k]) {
            ScanFile scan = TwoPeakScan("S", oxygen, second);
            scan.aux2 = k == 0 ? "0.5" : "1.5";
            run.Add("f" + std::to_string(++file), scan);
        }
    }
    OutputOptions options;
    options.plots_directory = run.dir.str() + "/pictures";
    options.leave_out_flagged = true;
    options.profile_along = "aux2";
    const std::unique_ptr<PictureOutput> pictures(KelmarinBatchPictures(
        options, run.settings, *run.state, ".", ProtectedFiles::OfRun(run.settings)));
    PictureSink sink(*pictures);
    ASSERT_TRUE(RunBatch(run.settings, sink, *run.state, run.environment).Succeeded());
    pictures->Finish(true);
    EXPECT_TRUE(pictures->Problems().empty());

    PlotPictures drawing;
    const ProfileChoice asked{true, ProfileAxis::Aux2, {}};
    const std::string oxygen = run.dir.Read("pictures/profile.png");
    EXPECT_EQ(oxygen, drawing.ProfilePng(sink.records, asked));
    EXPECT_NE(oxygen, drawing.ProfilePng(sink.records));
    const std::string second = run.dir.Read("pictures/profile-HS-.png");
    EXPECT_EQ(second, drawing.ProfilePng(sink.records, "HS-", asked));
    EXPECT_NE(second, drawing.ProfilePng(sink.records, "HS-"));
}

// The names alone: made file names like a scan picture's, and free of every name given before.
// A long name is cut after 60 characters, as a plot's label is.
TEST(BatchPictures, ProfileNames) {
    PictureNames names([](const std::string& name) { return name == "profile-kept.png"; });
    EXPECT_EQ(names.For("profile-HS-"), "profile-HS-.png");
    const std::string sixty(60, 'a');
    std::string wide;  // 60 characters of four bytes each
    for (int k = 0; k < 60; ++k) wide += "\xf0\x9d\x90\x80";
    const std::string ellipsis = "\xe2\x80\xa6";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HS-", "profile-HS--2.png"},
        {"Fe/S", "profile-Fe_S.png"},
        {"Fe_S", "profile-Fe_S-2.png"},
        {"kept", "profile-kept-2.png"},
        {"H\xe2\x82\x82O\xe2\x82\x82", "profile-H\xe2\x82\x82O\xe2\x82\x82.png"},
        {sixty, "profile-" + sixty + ".png"},
        {std::string(122880, 'a'), "profile-" + sixty + ellipsis + ".png"},
        // Alike in their first 60 characters: the same name cut, so the next one free.
        {sixty + "b", "profile-" + sixty + ellipsis + "-2.png"},
        // The longest a cut name can be, 255 bytes with the stem and ".png".
        {wide + "x", "profile-" + wide + ellipsis + ".png"},
    };
    for (const auto& [analyte, picture] : cases) {
        SCOPED_TRACE(analyte);
        EXPECT_EQ(names.ProfileOf(analyte), picture);
    }
    EXPECT_EQ(names.Profile(), "profile.png");
}

}  // namespace
}  // namespace kelmarin
