#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelmarin {

// A text report written line by line: every line ends in CR LF and goes to the operating system
// as soon as it ends. A report that cannot be created or written records why and takes no more
// text; the run that owns it goes on.
class ReportFile {
public:
    explicit ReportFile(std::string title) : title_(std::move(title)) {}
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates the file anew, emptying one that exists.
    void Create(std::string path);
    void Write(std::string_view text) { line_ += text; }
    void EndLine();
    // Hands over what an unfinished line holds, then closes the file.
    void Close();

    // Why the report is incomplete, in words for the user; empty while all is well.
    const std::optional<std::string>& Problem() const { return problem_; }

private:
    void Flush();
    void Fail(std::string_view action, std::string_view reason);

    std::string title_;
    std::string path_;
    std::string line_;
    int fd_ = -1;
    std::optional<std::string> problem_;
};

}  // namespace kelmarin
