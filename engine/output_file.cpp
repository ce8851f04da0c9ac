// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <tuple>
#include <utility>

#include "engine/quoted_excerpt.h"
#include "engine/system_error_text.h"

namespace kelmarin {
namespace {

// Short and fixed in length, so that it fits beside a final name of the longest length a
// file name may have; the leading dot keeps it out of ordinary listings while it exists.
std::string TemporaryName(std::mt19937_64& random) {
    static constexpr std::array<char, 16> Hex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string name = ".kelmarin-";
    std::uint64_t bits = random();
    for (int k = 0; k < 12; ++k, bits >>= 4) name += Hex[bits & 0xf];
    return name + ".tmp";
}

// The directory part of `path` and the name in it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

const char* KindRefused(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    return S_ISLNK(mode)                    ? "it is a symbolic link"
           : S_ISFIFO(mode)                 ? "it is a FIFO"
           : S_ISSOCK(mode)                 ? "it is a socket"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "it is a device"
           : S_ISDIR(mode)                  ? "it is a directory"
                                            : "it is not a regular file";
}

}  // namespace

std::optional<std::string> OutputNameRefused(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return std::nullopt;
    if (const char* kind = KindRefused(named.st_mode)) return std::string(kind);
    return std::nullopt;
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(std::string path) {
    Discard();
    path_ = std::move(path);
    problem_.reset();
    reason_.clear();
    if (const auto refused = OutputNameRefused(path_)) {
        return Fail("create", *refused + "; an output is only written into a plain file");
    }
    std::string directory;
    std::tie(directory, name_) = SplitPath(path_);
    // Held for the file's life: the temporary file is created, renamed and removed through it,
    // so that a directory renamed meanwhile neither strands the temporary file nor sends the
    // output elsewhere.
    directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) return Fail("create", SystemErrorText(errno));
    return CreateTemporary(directory);
}

// O_EXCL and O_NOFOLLOW: the temporary name is never one somebody else prepared. The mode is
// that of any new file, so that the umask decides as it does for the reports.
bool OutputFile::CreateTemporary(const std::string& directory) {
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_name_ = TemporaryName(random);
        descriptor_ =
            ::openat(directory_, temporary_name_.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            temporary_ = directory + "/" + temporary_name_;
            return true;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temporary_name_.clear();
    return Fail("create", SystemErrorText(error));
}

bool OutputFile::Write(std::string_view bytes) {
    while (descriptor_ >= 0 && !bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Fail("write", SystemErrorText(written < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return descriptor_ >= 0;
}

bool OutputFile::Commit() {
    if (descriptor_ < 0) return false;
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) return Fail("write", SystemErrorText(errno));
    // The name may have been taken meanwhile: rename() would replace a link or a FIFO itself,
    // harmlessly, but the rule is the same at both ends.
    struct stat named {};
    if (::fstatat(directory_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const char* kind = KindRefused(named.st_mode)) {
            return Fail("write",
                        std::string(kind) + "; an output is only written into a plain file");
        }
    }
    if (::renameat(directory_, temporary_name_.c_str(), directory_, name_.c_str()) != 0) {
        return Fail("write", SystemErrorText(errno));
    }
    temporary_name_.clear();
    temporary_.clear();
    CloseDirectory();
    return true;
}

void OutputFile::Discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_name_.empty()) ::unlinkat(directory_, temporary_name_.c_str(), 0);
    temporary_name_.clear();
    temporary_.clear();
    CloseDirectory();
}

void OutputFile::CloseDirectory() {
    if (directory_ >= 0) ::close(directory_);
    directory_ = -1;
}

bool OutputFile::Fail(std::string_view action, std::string_view reason) {
    if (!problem_) {
        reason_ = reason;
        problem_ = "Cannot " + std::string(action) + " the " + title_ + " " + QuotedName(path_) +
                   ": " + std::string(reason);
    }
    Discard();
    return false;
}

}  // namespace kelmarin
