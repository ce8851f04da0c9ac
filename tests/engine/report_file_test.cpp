// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/report_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

namespace fs = std::filesystem;

void Opened(ReportFile& report, const std::string& path) {
    report.Open(path);
    report.Empty();
}

TEST(ReportFile, EndsEveryLineWithCarriageReturnAndLineFeed) {
    test_support::TempDir dir;
    ReportFile report("summary report");
    Opened(report, (dir.path() / "report.txt").string());
    report.Write("first");
    report.EndLine();
    // Each line reaches the file when it ends, before the report is closed.
    EXPECT_EQ(dir.Read("report.txt"), "first\r\n");
    report.Write("unfinished");
    report.Close();
    EXPECT_EQ(dir.Read("report.txt"), "first\r\nunfinished");
    EXPECT_FALSE(report.Problem());
}

TEST(ReportFile, WriteFailureIsReportedWithTheReportsName) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "report.txt").string();
    ReportFile report("plot report");
    Opened(report, path);
    ASSERT_FALSE(report.Problem());
    {
        const test_support::FileSizeLimit limit(4);
        report.Write("line");
        report.EndLine();
    }
    ASSERT_TRUE(report.Problem());
    EXPECT_EQ(*report.Problem(), "Cannot write the plot report '" + path + "': File too large");
    // Later lines go nowhere and do not replace the first reason.
    report.Write("more");
    report.EndLine();
    report.Close();
    EXPECT_EQ(*report.Problem(), "Cannot write the plot report '" + path + "': File too large");
    EXPECT_EQ(dir.Read("report.txt"), "line");
}

TEST(ReportFile, MissingDirectoryIsReported) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "gone" / "report.txt").string();
    ReportFile report("summary report");
    Opened(report, path);
    report.Write("line");
    report.EndLine();
    report.Close();
    ASSERT_TRUE(report.Problem());
    EXPECT_EQ(*report.Problem(),
              "Cannot create the summary report '" + path + "': No such file or directory");
}

// Whatever stands at the report's name, other than a plain file, is refused without being
// followed, opened for writing or waited on, and the file a link points to stays as it was.
struct NameCase {
    std::string name;
    // Puts something at `path` in `dir`, which holds "elsewhere.txt".
    std::function<void(const test_support::TempDir& dir, const std::string& path)> make;
    std::string reason;
};

TEST(ReportFile, NamesTakenByWhatIsNotAPlainFileAreRefused) {
    const auto link_to = [](std::string target) {
        return [target](const test_support::TempDir&, const std::string& path) {
            fs::create_symlink(target, path);
        };
    };
    const std::string link = "it is a symbolic link; a report is only written into a plain file";
    const std::vector<NameCase> cases = {
        {"a link to a file elsewhere", link_to("elsewhere.txt"), link},
        {"a link to /dev/null", link_to("/dev/null"), link},
        {"a link to a file not yet there", link_to("not-there.txt"), link},
        {"a link to the directory itself", link_to("."), link},
        // No reader: an open for writing that waited for one would never return.
        {"a FIFO",
         [](const test_support::TempDir&, const std::string& path) {
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         "it is a FIFO; a report is only written into a plain file"},
        {"a socket",
         [](const test_support::TempDir&, const std::string& path) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         "it is a socket; a report is only written into a plain file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string path = (dir.path() / "report.txt").string();
        dir.Write("elsewhere.txt", "precious");
        c.make(dir, path);
        ReportFile report("summary report");
        Opened(report, path);
        report.Write("line");
        report.EndLine();
        report.Close();
        ASSERT_TRUE(report.Problem());
        EXPECT_EQ(*report.Problem(),
                  "Cannot create the summary report '" + path + "': " + c.reason);
        EXPECT_EQ(dir.Read("elsewhere.txt"), "precious");
        EXPECT_FALSE(fs::exists(dir.path() / "not-there.txt"));
    }
}

TEST(ReportFile, DeviceIsNotOpened) {
    ReportFile report("plot report");
    report.Open("/dev/null");
    ASSERT_TRUE(report.Problem());
    EXPECT_EQ(*report.Problem(),
              "Cannot create the plot report '/dev/null': it is a device; a report is only "
              "written into a plain file");
}

// Opening keeps what the file holds until the run empties it, and a second report on the same
// file finds it taken while the first is open.
TEST(ReportFile, SecondOpenOfTheSameFileFindsItBusy) {
    test_support::TempDir dir;
    const std::string path = dir.Write("report.txt", "earlier\r\n");
    ReportFile first("summary report");
    first.Open(path);
    EXPECT_FALSE(first.Busy());
    EXPECT_EQ(dir.Read("report.txt"), "earlier\r\n");

    ReportFile second("summary report");
    second.Open(path);
    EXPECT_TRUE(second.Busy());
    EXPECT_FALSE(second.Problem());
    second.Empty();
    second.Write("second");
    second.Close();
    EXPECT_EQ(dir.Read("report.txt"), "earlier\r\n");

    first.Empty();
    first.Write("first");
    first.EndLine();
    first.Close();
    EXPECT_EQ(dir.Read("report.txt"), "first\r\n");

    // Closing gave the lock back.
    ReportFile third("summary report");
    third.Open(path);
    EXPECT_FALSE(third.Busy());
}

}  // namespace
}  // namespace kelmarin
