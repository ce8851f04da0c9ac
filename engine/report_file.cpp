// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/report_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "engine/quoted_excerpt.h"
#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

// What stands at a report's name when it is not a plain file (a directory is left to open(),
// which names it as the system does).
std::string NotPlainFile(mode_t mode) {
    const char* what = S_ISLNK(mode)                    ? "it is a symbolic link"
                       : S_ISFIFO(mode)                 ? "it is a FIFO"
                       : S_ISSOCK(mode)                 ? "it is a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "it is a device"
                                                        : "it is not a regular file";
    return std::string(what) + "; a report is only written into a plain file";
}

bool IsRefused(mode_t mode) {
    return !S_ISREG(mode) && !S_ISDIR(mode);
}

}  // namespace

ReportFile::~ReportFile() {
    Release();
}

void ReportFile::Open(std::string path) {
    path_ = std::move(path);
    if (OpenPlainFile()) Lock();
}

// Looks before it opens, so that a device is never opened at all; O_NOFOLLOW and the fstat
// after the open close the gap in which the name could be replaced. O_NONBLOCK keeps a FIFO
// from holding the run until a reader comes.
bool ReportFile::OpenPlainFile() {
    struct stat named {};
    if (::lstat(path_.c_str(), &named) == 0 && IsRefused(named.st_mode)) {
        Fail("create", NotPlainFile(named.st_mode));
        return false;
    }
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0666);
    if (fd_ < 0) {
        const int error = errno;
        const bool replaced = (error == ELOOP || error == ENXIO) &&
                              ::lstat(path_.c_str(), &named) == 0 && IsRefused(named.st_mode);
        Fail("create", replaced ? NotPlainFile(named.st_mode) : SystemErrorText(error));
        return false;
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) {
        Fail("create", SystemErrorText(errno));
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        Fail("create", NotPlainFile(opened.st_mode));
        return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Fail("create", SystemErrorText(errno));
        return false;
    }
    return true;
}

// A lock the file system cannot give (EOPNOTSUPP, ENOLCK) is no reason to lose the report: the
// run then goes on unguarded, as it did before runs took locks.
void ReportFile::Lock() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    busy_ = true;
    Release();
}

void ReportFile::Empty() {
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) Fail("create", SystemErrorText(errno));
}

void ReportFile::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    line_.clear();
}

std::optional<FileIdentity> ReportFile::Identity() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

void ReportFile::EndLine() {
    line_ += "\r\n";
    Flush();
}

void ReportFile::Close() {
    Flush();
    if (fd_ < 0) return;
    // A report removed while it was open takes every line and keeps none of them.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
        Fail("keep", "it was deleted before the run ended");
        return;
    }
    const int result = ::close(fd_);
    fd_ = -1;
    if (result != 0) Fail("write", SystemErrorText(errno));
}

void ReportFile::Flush() {
    const char* data = line_.data();
    std::size_t left = line_.size();
    while (fd_ >= 0 && left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            Fail("write", SystemErrorText(written < 0 ? errno : EIO));
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    line_.clear();
}

void ReportFile::Fail(std::string_view action, std::string_view reason) {
    problem_ = "Cannot " + std::string(action) + " the " + title_ + " " + QuotedName(path_) + ": " +
               std::string(reason);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace kelmarin
