// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Outputs other than the reports, written whole or not at all: through a temporary file beside
// the final name, and never over anything but a plain file.

#include <optional>
#include <string>
#include <string_view>

namespace kelmarin {

// A file the program writes whole or not at all: the bytes go to a temporary file beside the
// final name, which takes its place only when Commit finds everything written. Whatever stood
// at the final name stays as it was until then, and for good when the file is discarded (after
// a failure, or when its writer gives up), which the destructor does for a file not committed.
//
// An output is only ever a plain file: a symbolic link, a FIFO, a socket, a device or a
// directory at the final name is refused without being followed or opened, when the file is
// opened and again just before it takes the name.
//
// The file holds its directory open from Open to Commit or Discard and reaches the temporary
// file only through it: renamed meanwhile, the directory takes the output along, and nothing
// is left behind in it under a temporary name.
class OutputFile {
public:
    // `title` names the output in messages after "the", as in "details table".
    explicit OutputFile(std::string title) : title_(std::move(title)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks what stands at `path` and creates the temporary file beside it. False, with the
    // reason in Problem(), when the output cannot be written there.
    bool Open(std::string path);
    bool IsOpen() const { return descriptor_ >= 0; }
    // Where the bytes go until Commit: for a writer that can only write to a named file. It
    // names the directory as it was called at Open.
    const std::string& TemporaryPath() const { return temporary_; }

    // Appends `bytes`; on a failure the file is discarded and takes no more.
    bool Write(std::string_view bytes);
    // Gives the complete file its final name; on a failure the file is discarded.
    bool Commit();
    // Removes the temporary file; nothing at the final name changes.
    void Discard();

    // Why the output was not written, as a sentence naming it; empty while all is well.
    const std::optional<std::string>& Problem() const { return problem_; }
    // The reason alone, such as "it is a FIFO"; empty while all is well.
    const std::string& Reason() const { return reason_; }

private:
    bool CreateTemporary(const std::string& directory);
    void CloseDirectory();
    bool Fail(std::string_view action, std::string_view reason);

    std::string title_;
    std::string path_;
    // The final name and the temporary one within the directory, and the temporary one's path.
    std::string name_;
    std::string temporary_name_;
    std::string temporary_;
    int directory_ = -1;
    int descriptor_ = -1;
    std::optional<std::string> problem_;
    std::string reason_;
};

// Why nothing may be written at `path` ("it is a symbolic link", ...), or nothing when the name
// is free or holds a plain file.
std::optional<std::string> OutputNameRefused(const std::string& path);

}  // namespace kelmarin
