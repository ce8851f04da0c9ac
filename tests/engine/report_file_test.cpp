#include "engine/report_file.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

TEST(ReportFile, EndsEveryLineWithCarriageReturnAndLineFeed) {
    testing::TempDir dir;
    ReportFile report("summary report");
    report.Create((dir.path() / "report.txt").string());
    report.Write("first");
    report.EndLine();
    // Each line reaches the file when it ends, before the report is closed.
    EXPECT_EQ(dir.Read("report.txt"), "first\r\n");
    report.Write("unfinished");
    report.Close();
    EXPECT_EQ(dir.Read("report.txt"), "first\r\nunfinished");
    EXPECT_FALSE(report.Problem());
}

TEST(ReportFile, FullDiskIsReportedWithTheReportsName) {
    ReportFile report("plot report");
    report.Create("/dev/full");
    ASSERT_FALSE(report.Problem());
    report.Write("line");
    report.EndLine();
    ASSERT_TRUE(report.Problem());
    EXPECT_EQ(*report.Problem(),
              "Cannot write the plot report '/dev/full': No space left on device");
    // Later lines go nowhere and do not replace the first reason.
    report.Write("more");
    report.EndLine();
    report.Close();
    EXPECT_EQ(*report.Problem(),
              "Cannot write the plot report '/dev/full': No space left on device");
}

TEST(ReportFile, MissingDirectoryIsReported) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "gone" / "report.txt").string();
    ReportFile report("summary report");
    report.Create(path);
    report.Write("line");
    report.EndLine();
    report.Close();
    ASSERT_TRUE(report.Problem());
    EXPECT_EQ(*report.Problem(),
              "Cannot create the summary report '" + path + "': No such file or directory");
}

}  // namespace
}  // namespace kelmarin
