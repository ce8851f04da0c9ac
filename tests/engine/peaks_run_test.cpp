// SPDX-License-Identifier: GPL-3.0-or-later
// A run with more analytes than oxygen: the reports and result lines stay those of oxygen alone,
// and the peaks table beside them holds every file and analyte, with each sample's statistics
// per analyte, as computed here from the heights the scans were made with.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/analytes.h"
#include "engine/batch_run.h"
#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "engine/scan_data.h"
#include "tests/support/analyte_run.h"
#include "tests/support/analyte_scans.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/run_fixture.h"
#include "tests/support/textbook_statistics.h"

namespace kelmarin {
namespace {

using test_support::Textbook;
using test_support::TextbookStatistics;

using test_support::AddFiles;
using test_support::AnalyteRunFiles;
using test_support::CsvRows;
using test_support::ListedFile;
using test_support::RunFixture;
using test_support::SecondRow;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

PeakRowTexts Unticked(PeakRowTexts row) {
    row.Checked = false;
    return row;
}

// What a run leaves that must not change: the time stamp is fixed and the directory the same,
// so both reports are compared whole.
struct Reports {
    std::string summary;
    std::string plot;
    Lines lines;

    bool operator==(const Reports&) const = default;
};

Reports RunAgain(RunFixture& run) {
    run.sink.lines.clear();
    EXPECT_TRUE(run.Run().completed);
    return {run.Summary(), run.Plot(), run.sink.lines};
}

struct SettingsCase {
    std::string name;
    std::function<void(AnalysisSettings&)> set;
};

// Other rows, ticked or not, good or bad, and calibrations, oxygen's included.
const std::vector<SettingsCase>& OtherRowCases() {
    static const std::vector<SettingsCase> cases = {
        {"a second analyte with points, a third without any",
         [](AnalysisSettings& s) {
             s.OtherPeaks = {SecondRow(), {true, "FeS", "5", "6", {}, {}}};
         }},
        {"calibrations of oxygen and of a second analyte",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"4", "0.5"};
             s.OtherPeaks = {SecondRow("0.5", "1")};
         }},
        {"bad rows and bad calibrations",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"0", "x"};
             s.OtherPeaks = {{true, "", "0.1", "0.2", {}, {}},
                             {true, "O2", "0.1", "0.2", {}, {}},
                             {true, "FeS", "abc", "0.2", {}, {}},
                             SecondRow("0", "1")};
         }},
        {"unticked rows holding anything",
         [](AnalysisSettings& s) {
             s.OtherPeaks = {Unticked(SecondRow("abc", "0")),
                             {false, "O2", "", "", {}, {}},
                             {false, "", "x", "y", {"0", "z"}, {}}};
         }},
        {"everything together",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"4", ""};
             s.OtherPeaks = {{false, "", "x", "y", {"0", "z"}, {}},
                             SecondRow("0.5", "1"),
                             {true, "HS-", "0.1", "0.2", {}, {}},
                             {true, " FeS ", "5", "6", {"2", ""}, {}},
                             {true, "Hydrogen peroxide", "0,1", "0.2", {}, {}}};
         }},
    };
    return cases;
}

// The run's own files, and the bundled samples with the settings screen's smoothing.
struct FileSet {
    std::string name;
    std::function<void(RunFixture&)> add;
};

void AddSamples(RunFixture& run) {
    run.settings.SmoothingText = "9";
    for (const char* name :
         {"st01_r1.txt", "st01_r2.txt", "st01_r3.txt", "st02_r1.txt", "st02_r2.txt", "st02_r3.txt",
          "st03_r1.txt", "st03_r2.txt", "st03_r3.txt", "z_notes.txt"})
        run.Add(name, test_support::SampleBytes(name));
}

TEST(PeaksRun, ReportsAndResultLinesUnchangedByOtherRows) {
    const std::vector<FileSet> sets = {
        {"the analyte run", [](RunFixture& run) { AddFiles(run, AnalyteRunFiles()); }},
        {"the samples", AddSamples},
    };
    for (const auto& set : sets) {
        for (const int jobs : {1, 2}) {
            for (const bool oxygen : {true, false}) {
                RunFixture run;
                run.settings.Jobs = jobs;
                run.settings.OxygenChecked = oxygen;
                set.add(run);
                const Reports alone = RunAgain(run);
                ASSERT_EQ(run.sink.lines.size(), run.settings.FileNames.size() + 2);
                for (const auto& c : OtherRowCases()) {
                    SCOPED_TRACE(c.name + ", " + set.name + ", jobs " + std::to_string(jobs) +
                                 (oxygen ? "" : ", oxygen unticked"));
                    run.settings.OxygenCalibration = {};
                    c.set(run.settings);
                    EXPECT_EQ(RunAgain(run), alone);
                    run.settings.OtherPeaks.clear();
                }
            }
        }
    }
}

// The table is written only by a run that measures more than oxygen or calibrates; any other
// run removes the table an earlier run left beside the reports it has written anew, and says
// so, with no file of its own beside them.
TEST(PeaksRun, TableWrittenOnlyWhenAnAnalyteBesidesOxygenOrACalibration) {
    struct Case {
        std::string name;
        std::function<void(AnalysisSettings&)> set;
        bool written;
    };
    const std::vector<Case> cases = {
        {"the initial settings", [](AnalysisSettings&) {}, false},
        {"unticked rows only",
         [](AnalysisSettings& s) { s.OtherPeaks = {Unticked(SecondRow("2", "1"))}; }, false},
        {"refused rows only",
         [](AnalysisSettings& s) {
             s.OtherPeaks = {{true, "", "0.1", "0.2", {"2", ""}, {}}};
         },
         false},
        {"a refused calibration of oxygen",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"0", ""};
         },
         false},
        {"a calibration of oxygen unticked",
         [](AnalysisSettings& s) {
             s.OxygenChecked = false;
             s.OxygenCalibration = {"2", ""};
         },
         false},
        {"a calibration of oxygen",
         [](AnalysisSettings& s) {
             s.OxygenCalibration = {"2", ""};
         },
         true},
        {"a second analyte", [](AnalysisSettings& s) { s.OtherPeaks = {SecondRow()}; }, true},
        {"a second analyte, oxygen unticked",
         [](AnalysisSettings& s) {
             s.OxygenChecked = false;
             s.OtherPeaks = {SecondRow()};
         },
         true},
    };
    const std::string earlier = "earlier table\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture run;
        AddFiles(run, AnalyteRunFiles());
        run.dir.Write(PeaksTableName, earlier);
        c.set(run.settings);

        const RunOutcome outcome = run.Run();
        ASSERT_TRUE(outcome.Succeeded());

        const std::string table_path = run.dir.str() + "/" + PeaksTableName;
        if (c.written) {
            EXPECT_TRUE(run.dir.Read(PeaksTableName).starts_with("position,file,"));
            EXPECT_TRUE(outcome.warnings.empty());
        } else {
            EXPECT_FALSE(std::filesystem::exists(table_path));
            EXPECT_EQ(outcome.warnings,
                      std::vector<std::string>{"The peaks table '" + table_path +
                                               "' of an earlier run was removed, as this run "
                                               "writes none: it does not belong with this run's "
                                               "reports."});
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.dir.path()), {}),
                  static_cast<long>(AnalyteRunFiles().size()) + (c.written ? 3 : 2));
    }
}

std::optional<double> Number(const std::string& field) {
    if (field.empty()) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) return std::nan("");
    return value;
}

// An analyte as the test expects it in the table: where its heights come from, and its
// calibration.
struct ExpectedAnalyte {
    std::string name;
    std::function<std::optional<double>(const ListedFile&)> height;
    std::optional<Calibration> calibration;

    std::optional<double> ConcentrationOf(const std::optional<double>& h) const {
        if (!h || !calibration) return std::nullopt;
        return (*h - calibration->Zero) / calibration->Slope;
    }
};

const ExpectedAnalyte Oxygen{"O2", [](const ListedFile& f) { return f.o2; }, std::nullopt};
const ExpectedAnalyte Second{"HS-", [](const ListedFile& f) { return f.second; }, std::nullopt};

ExpectedAnalyte Calibrated(ExpectedAnalyte analyte, double slope, double zero) {
    analyte.calibration = Calibration{slope, zero};
    return analyte;
}

const std::string Header =
    "position,file,sample,replicate,kept,label,date,time,aux1,aux2,points,analyte,vi_V,vf_V,"
    "max_potential_V,max_current_nA,max_found,min_potential_V,min_current_nA,min_found,height_nA,"
    "concentration_uM,status,avg_height_nA,sd_height_nA,se_height_nA,avg_concentration_uM,"
    "sd_concentration_uM,se_concentration_uM,left_out,flags,sample_flags,counted";

// Reads the fields of one table row by column name.
class TableRow {
public:
    TableRow(const std::vector<std::string>& header, const std::vector<std::string>& fields)
        : header_(header), fields_(fields) {}

    std::string operator[](const std::string& column) const {
        for (std::size_t k = 0; k < header_.size() && k < fields_.size(); ++k) {
            if (header_[k] == column) return fields_[k];
        }
        ADD_FAILURE() << "no column " << column;
        return {};
    }

private:
    const std::vector<std::string>& header_;
    const std::vector<std::string>& fields_;
};

void ExpectStatistics(const TableRow& row, const std::string& of,
                      const std::optional<TextbookStatistics>& expected) {
    const std::optional<double> average = Number(row["avg_" + of]);
    const std::optional<double> deviation = Number(row["sd_" + of]);
    const std::optional<double> error = Number(row["se_" + of]);
    if (!expected) {
        EXPECT_FALSE(average || deviation || error) << of;
        return;
    }
    ASSERT_TRUE(average && deviation && error) << of;
    EXPECT_DOUBLE_EQ(*average, expected->average) << of;
    EXPECT_DOUBLE_EQ(*deviation, expected->deviation) << of;
    EXPECT_DOUBLE_EQ(*error, expected->error) << of;
}

// The kept heights of the sample that file `last` completes, for `analyte`.
std::vector<double> KeptHeights(const std::vector<ListedFile>& files, std::size_t last,
                                const ExpectedAnalyte& analyte) {
    std::vector<double> heights;
    for (std::size_t i = last - 2; i <= last; ++i) {
        const std::optional<double> height = analyte.height(files[i]);
        if (files[i].is_scan && i != last - 2 && height) heights.push_back(*height);
    }
    return heights;
}

// The flags of the sample that file `last` completes, whose kept heights are `kept`: none of
// them comes from a flagged scan.
std::string SampleFlags(const std::vector<ListedFile>& files, std::size_t last,
                        const std::vector<double>& kept) {
    std::vector<std::string> flags;
    for (std::size_t i = last - 2; i <= last; ++i) {
        if (!files[i].is_scan) {
            flags.push_back("not-scan-in-sample");
            break;
        }
    }
    if (kept.size() < 2) flags.push_back("few-replicates");
    std::string codes;
    for (const std::string& flag : flags) codes += (codes.empty() ? "" : ";") + flag;
    return codes;
}

std::vector<double> Concentrations(const std::vector<double>& heights,
                                   const ExpectedAnalyte& analyte) {
    std::vector<double> concentrations;
    for (double height : heights) concentrations.push_back(*analyte.ConcentrationOf(height));
    return concentrations;
}

// The table of a run over `files` (three replicates, the first left out) measuring `analytes`.
void ExpectTable(const std::string& table, const std::vector<ListedFile>& files,
                 const std::vector<ExpectedAnalyte>& analytes) {
    const Rows rows = CsvRows(table);
    ASSERT_EQ(rows.size(), 1 + files.size() * analytes.size());
    ASSERT_EQ(table.substr(0, Header.size() + 2), Header + "\r\n");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ListedFile& file = files[i];
        const bool completes = i % 3 == 2;
        for (std::size_t k = 0; k < analytes.size(); ++k) {
            const ExpectedAnalyte& analyte = analytes[k];
            SCOPED_TRACE(file.name + " " + analyte.name);
            const TableRow row(rows[0], rows[1 + i * analytes.size() + k]);
            EXPECT_EQ(row["position"], std::to_string(i + 1));
            EXPECT_EQ(row["file"], file.name);
            EXPECT_EQ(row["sample"], std::to_string(i / 3 + 1));
            EXPECT_EQ(row["replicate"], std::to_string(i % 3 + 1));
            EXPECT_EQ(row["kept"], file.is_scan && i % 3 != 0 ? "true" : "false");
            EXPECT_EQ(row["label"], file.is_scan ? file.label : "Not scan data file");
            EXPECT_EQ(row["analyte"], analyte.name);
            const std::optional<double> height = file.is_scan ? analyte.height(file) : std::nullopt;
            EXPECT_EQ(Number(row["height_nA"]), height);
            EXPECT_EQ(Number(row["concentration_uM"]), analyte.ConcentrationOf(height));
            const std::string found = !file.is_scan ? "" : height ? "falling step" : "no point";
            EXPECT_EQ(row["max_found"], found);
            EXPECT_EQ(row["min_found"], found);
            // Only other analytes lack a height here: no point, and no end marker's current.
            if (file.is_scan && !height) {
                for (const char* column :
                     {"max_potential_V", "max_current_nA", "min_potential_V", "min_current_nA"})
                    EXPECT_EQ(row[column], "") << column;
            }
            // A status that starts with "-" is text a spreadsheet must not run.
            EXPECT_EQ(row["status"], !file.is_scan ? "" : height ? "OK" : "'-Vf-Vi");
            // The scans are clean where they have a point; where an analyte has none, its
            // windows lie beside the scan.
            EXPECT_EQ(row["flags"], !file.is_scan || height
                                        ? ""
                                        : "vi-no-step;vf-no-step;no-point;vi-window-empty;"
                                          "vf-window-empty");
            const std::vector<double> kept =
                completes ? KeptHeights(files, i, analyte) : std::vector<double>();
            ExpectStatistics(row, "height_nA", Textbook(kept));
            EXPECT_EQ(row["left_out"], completes && kept.size() >= 2 ? "0" : "");
            EXPECT_EQ(row["sample_flags"], completes ? SampleFlags(files, i, kept) : "");
            // The run counts every kept replicate with a height.
            EXPECT_EQ(row["counted"], !file.is_scan                      ? ""
                                      : i % 3 != 0 && height.has_value() ? "true"
                                                                         : "false");
            ExpectStatistics(
                row, "concentration_uM",
                analyte.calibration ? Textbook(Concentrations(kept, analyte)) : std::nullopt);
        }
    }
}

// Oxygen first, a calibrated and an uncalibrated analyte; a sample where the second analyte
// keeps one height has no statistics of it, while oxygen has; the same table with one job or two.
TEST(PeaksRun, TableRowsPerFileAndAnalyteWithEachSamplesStatistics) {
    std::string one_job_table;
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        RunFixture run;
        run.settings.Jobs = jobs;
        AddFiles(run, AnalyteRunFiles());
        // In a locale that writes a decimal comma.
        run.environment.decimal_separator = ",";
        run.settings.ViText = "0,17";
        run.settings.VfText = "0,66";
        run.settings.OxygenCalibration = {"4", ""};
        run.settings.OtherPeaks = {{true, "HS-", "1,17", "1,66", {"0,5", "1"}, {}},
                                   {true, "FeS", "5", "6", {}, {}}};

        const RunOutcome outcome = run.Run();

        ASSERT_TRUE(outcome.Succeeded());
        const ExpectedAnalyte none{
            "FeS", [](const ListedFile&) -> std::optional<double> { return {}; }, std::nullopt};
        const std::string table = run.dir.Read(PeaksTableName);
        ExpectTable(table, AnalyteRunFiles(),
                    {Calibrated(Oxygen, 4.0, 0.0), Calibrated(Second, 0.5, 1.0), none});
        if (jobs == 1) one_job_table = table;
        EXPECT_EQ(table, one_job_table);
    }
}

// On every measurement case, an analyte measured with the case's Vi and Vf has, rounded as a
// result line rounds, the O2 value of a run with those windows, wherever that run chose both
// points; where it chose none, the analyte has no point and no height.
TEST(PeaksRun, AnalyteHeightIsTheOxygenValueOfARunWithItsWindows) {
    std::vector<test_support::MeasurementCase> cases = test_support::MeasurementCases();
    cases.push_back(test_support::LastSlotCase());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture oxygen;
        Prepare(oxygen, c);
        ASSERT_TRUE(oxygen.Run().Succeeded());
        RunFixture other;
        Prepare(other, c);
        other.settings.OxygenChecked = false;
        other.settings.OtherPeaks = {{true, "X", c.vi, c.vf, {}, {}}};
        ASSERT_TRUE(other.Run().Succeeded());

        const Rows rows = CsvRows(other.dir.Read(PeaksTableName));
        ASSERT_EQ(rows.size(), 2u);
        const TableRow row(rows[0], rows[1]);
        const bool chosen = (c.maximum.from_falling_step || c.maximum.index != NoChoiceIndex) &&
                            (c.minimum.from_falling_step || c.minimum.index != NoChoiceIndex);
        const std::optional<double> height = Number(row["height_nA"]);
        if (chosen) {
            ASSERT_TRUE(height);
            EXPECT_EQ("S1   " + FormatGeneral(RoundUp4(*height), "."), oxygen.sink.lines.at(0));
        } else {
            EXPECT_FALSE(height);
            EXPECT_TRUE(row["max_found"] == "no point" || row["min_found"] == "no point");
        }
    }
}

// With oxygen unticked, the table holds the other analyte alone, and the reports are those of a
// run with oxygen unticked and no other row.
TEST(PeaksRun, OxygenUntickedLeavesTheOtherAnalyteAlone) {
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        RunFixture run;
        run.settings.Jobs = jobs;
        run.settings.OxygenChecked = false;
        AddFiles(run, AnalyteRunFiles());
        const Reports without = RunAgain(run);
        run.settings.OtherPeaks = {SecondRow()};

        EXPECT_EQ(RunAgain(run), without);
        ExpectTable(run.dir.Read(PeaksTableName), AnalyteRunFiles(), {Second});
    }
}

// Each ticked row the run cannot measure and each calibration it cannot take, in table order,
// oxygen's first; the run goes on and succeeds.
TEST(PeaksRun, SettingProblemsNameTheRowsLeftOut) {
    RunFixture run;
    AddFiles(run, AnalyteRunFiles());
    run.settings.OxygenCalibration = {"0", ""};
    run.settings.OtherPeaks = {{true, "", "0.1", "0.2", {}, {}},
                               {false, "", "", "", {"x", ""}, {}},
                               SecondRow("abc"),
                               {true, " HS- ", "0.1", "0.2", {}, {}},
                               {true, "FeS", "0.1", "", {}, {}}};

    const RunOutcome outcome = run.Run();

    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.setting_problems,
              (Lines{"'O2': its calibration slope '0' is not a number other than 0; it is shown "
                     "in nA only.",
                     "A ticked peak row is not measured: it has no name.",
                     "'HS-': its calibration slope 'abc' is not a number other than 0; it is "
                     "shown in nA only.",
                     "'HS-' is not measured: another row has that name.",
                     "'FeS' is not measured: its Vf '' is not a number."}));
    ExpectTable(run.dir.Read(PeaksTableName), AnalyteRunFiles(), {Oxygen, Second});
}

}  // namespace
}  // namespace kelmarin
