#include "engine/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "engine/system_error_text.h"

namespace kelmarin {

ReportFile::~ReportFile() {
    if (fd_ >= 0) ::close(fd_);
}

void ReportFile::Create(std::string path) {
    path_ = std::move(path);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail("create", SystemErrorText(errno));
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
    problem_ = "Cannot " + std::string(action) + " the " + title_ + " '" + path_ +
               "': " + std::string(reason);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace kelmarin
