// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/standard_descriptors.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kelmarin {
namespace {

// In a child process: closes `closed`, fills the gaps, and ends with 0 when each of 0, 1 and 2
// is open, the closed ones on /dev/null, and a file opened next gets a number above 2.
int ChildExitStatus(const std::vector<int>& closed) {
    const pid_t child = fork();
    if (child == 0) {
        struct stat null {};
        if (stat("/dev/null", &null) != 0) _exit(10);
        for (const int fd : closed) close(fd);
        OpenStandardDescriptors();
        for (const int fd : closed) {
            struct stat info {};
            if (fstat(fd, &info) != 0) _exit(20 + fd);
            if (!S_ISCHR(info.st_mode) || info.st_rdev != null.st_rdev) _exit(30 + fd);
        }
        for (int fd = 0; fd <= 2; ++fd) {
            if (fcntl(fd, F_GETFD) == -1) _exit(40 + fd);
        }
        const int next = open("/dev/null", O_RDONLY);
        _exit(next > 2 ? 0 : 50);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}};
    for (const auto& closed : cases) {
        std::string name = "closed:";
        for (const int fd : closed) name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        EXPECT_EQ(ChildExitStatus(closed), 0);
    }
}

// In a child process with SIGXFSZ at its default, which ends the process: past the file size
// limit, a write fails with EFBIG once the signal is ignored, as on a full disk.
TEST(IgnoreFileSizeSignal, WritePastTheLimitFailsInsteadOfEndingTheProcess) {
    char path[] = "/tmp/kelmarin-fsize-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4, 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        IgnoreFileSizeSignal();
        const ssize_t written = write(fd, "more than four bytes", 20);
        if (written != 4) _exit(20);
        _exit(write(fd, "more", 4) < 0 && errno == EFBIG ? 0 : 30);
    }
    close(fd);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kelmarin
