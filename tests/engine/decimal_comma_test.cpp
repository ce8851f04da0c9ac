// SPDX-License-Identifier: GPL-3.0-or-later
// A run under a locale whose decimal separator is ",": the reports keep ".", the result lines
// and the Vi and Vf texts use ",".

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/batch_run.h"
#include "tests/support/run_fixture.h"

namespace kelmarin {
namespace {

// Compiles de_DE.UTF-8 into a private directory, so the test runs on a machine that has no
// German locale installed, and switches the process to it.
class DecimalCommaLocale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        locales_ = new test_support::TempDir;
        const std::string target = (locales_->path() / "de_DE.UTF-8").string();
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' 2>/dev/null";
        // localedef may warn with exit status 1 about harmless details; the files are still made.
        status_ = std::system(command.c_str());
    }

    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(locales_->path() / "de_DE.UTF-8"))
            << "localedef failed with status " << status_;
        setenv("LOCPATH", locales_->str().c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    }

    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }

    static inline test_support::TempDir* locales_ = nullptr;
    static inline int status_ = 0;
};

TEST_F(DecimalCommaLocale, ReportsKeepThePointAndResultLinesUseTheComma) {
    test_support::RunFixture run;
    run.environment = RunEnvironment::FromUserLocale();
    ASSERT_EQ(run.environment.decimal_separator, ",");
    run.environment.time_of_day = [] { return std::string("12:00:00"); };
    run.settings.ViText = "0,17";
    run.settings.VfText = "0,66";
    run.Add("a", test_support::PeakScan("A", 9.25));
    run.Add("b", test_support::PeakScan("B", 10.5));
    run.Add("c", test_support::PeakScan("C", 12.0));
    ASSERT_TRUE(run.Run().Succeeded());
    EXPECT_EQ(run.sink.lines,
              (std::vector<std::string>{"A   9,25", "B   10,5", "C   12", " ", "Job Complete"}));
    EXPECT_NE(run.Summary().find("   Oxygen -  Vi: 0,17   Vf: 0,66\r\n"), std::string::npos);
    EXPECT_NE(run.SummaryBody().find("0.200   0.550   9.250   "), std::string::npos);
    EXPECT_EQ(run.Plot(), "10:15:30 AM\tSt01\t11.250\t1.061\t0.750\r\n");
}

TEST_F(DecimalCommaLocale, PointIsNotADecimalSeparatorThere) {
    test_support::RunFixture run;
    run.environment = RunEnvironment::FromUserLocale();
    run.Add("a", test_support::PeakScan("A", 9.0));
    const RunOutcome outcome = run.Run();
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.failure, "'0.17' is not a valid floating point value");
}

}  // namespace
}  // namespace kelmarin
