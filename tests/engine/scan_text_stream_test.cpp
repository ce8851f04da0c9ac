// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scan_text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

// A time far from now, so that any write the case makes gives the file another one.
constexpr timespec Past = {1'000'000'000, 0};
// UTIME_OMIT in the nanoseconds field makes utimensat leave that time as it is and ignore the
// seconds.
constexpr timespec Unchanged = {0, UTIME_OMIT};

// A failed ASSERT here returns from this helper only; the calling test goes on.
void SetTimes(const std::string& path, timespec access, timespec modification) {
    const timespec times[2] = {access, modification};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The reader opens a file, reads part of it, and the file is changed before it looks again.
TEST(ScanTextStream, NoticesAFileThatChangesWhileItIsRead) {
    struct Case {
        std::string name;
        std::function<void(const std::string& path)> change;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"left alone", [](const std::string&) {}, false},
        {"only read again",
         [](const std::string& path) {
             // The modification time stays at Past, but utimensat still moves the inode's status
             // change time, so a check built on that one would fail this case.
             SetTimes(path, {2'000'000'000, 0}, Unchanged);
         },
         false},
        {"text added at its end",
         [](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
             ASSERT_EQ(write(fd, "-0.1 1e-9\n", 10), 10);
             close(fd);
         },
         true},
        {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 4); }, true},
        {"rewritten in place at the same size",
         [](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY);
             // These are the bytes already there, so size and content stay equal and only the
             // modification time tells of the write.
             ASSERT_EQ(pwrite(fd, "AIS", 3, 0), 3);
             close(fd);
         },
         true},
        {"given another modification time",
         [](const std::string& path) {
             // One nanosecond after Past: comparing whole seconds would miss it.
             SetTimes(path, Unchanged, {Past.tv_sec, 1});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string path = dir.Write("scan.txt", "AIS header\nlabel: S1\n");
        // The file was written a moment ago, and a coarse clock could give the next write the same
        // time; moving it back before Open keeps the two apart.
        SetTimes(path, Past, Past);
        ScanTextStream stream;
        ASSERT_TRUE(stream.Open(path));
        EXPECT_EQ(stream.NextWord(10), "AIS");
        c.change(path);
        EXPECT_EQ(stream.ChangedSinceOpen(), c.changed);
    }
}

}  // namespace
}  // namespace kelmarin
