// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kelmarin::bench {
namespace {

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

}  // namespace

// The list must not be empty: its first string is the path given to execv, which does not search
// PATH. The pointers borrow from `arguments`, which outlives their use here.
ChildFigures RunChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    ChildFigures figures;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) return figures;
    // If execv fails, the child leaves with 127, so the caller sees ran true and exit_status 127.
    // _exit does not flush the stdio buffers copied from the parent.
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // A wait interrupted by a signal is started again.
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    figures.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.ran = WIFEXITED(status);
    // A child killed by a signal gives ran false and -1, though its times and peak are still
    // filled in.
    figures.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    figures.peak_kib = usage.ru_maxrss;  // kibibytes on Linux
    figures.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return figures;
}

}  // namespace kelmarin::bench
