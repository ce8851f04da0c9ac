// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/name_list.h"

#include <array>
#include <cerrno>
#include <iterator>

#include "engine/quoted_excerpt.h"
#include "engine/system_error_text.h"

namespace kelmarin {

// Reads a list of file names block by block and inserts it among the names given as arguments.
// InsertNameList opens the source, ReadNameList passes each block to Feed, and Finish adds a last
// name that no separator ended. Feed keeps an unfinished name in name_ between calls, so "ab"
// followed by "c\n" yields "abc". The names gather in a separate list first, so a failed read
// leaves the caller's names as they were.
bool NameListParser::Feed(std::string_view bytes, std::vector<std::string>& names) {
    const char separator = null_separated_ ? '\0' : '\n';
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(separator);
        const std::string_view piece = bytes.substr(0, end);
        if (!null_separated_ && piece.find('\0') != std::string_view::npos) {
            error_ = "line " + std::to_string(line_) +
                     " holds a NUL byte (names ended by NUL bytes need --null)";
            return false;
        }
        name_.append(piece);
        // The unfinished piece waits in name_ for the next block. Going on would be wrong: npos +
        // 1 wraps to 0, nothing would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        EndName(names);
        ++line_;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

void NameListParser::Finish(std::vector<std::string>& names) {
    EndName(names);
}

void NameListParser::EndName(std::vector<std::string>& names) {
    // Done on the whole name and not on the piece, so a CR at the end of one block and its LF at
    // the start of the next still count as one line ending.
    if (!null_separated_ && !name_.empty() && name_.back() == '\r') name_.pop_back();
    if (!name_.empty()) names.push_back(std::move(name_));
    // A moved-from string has an unspecified value, so it is emptied before the next name is
    // appended.
    name_.clear();
}

std::optional<std::string> ReadNameList(std::FILE* stream, bool null_separated,
                                        std::vector<std::string>& names) {
    NameListParser parser(null_separated);
    std::array<char, 65536> buffer;
    for (;;) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (!parser.Feed(std::string_view(buffer.data(), count), names)) return parser.Error();
        // fread returns a short count only at the end of the stream or on an error, and ferror
        // below tells the two apart.
        if (count < buffer.size()) break;
    }
    // Returning before Finish keeps a name cut off by the error out of the list.
    if (std::ferror(stream)) return SystemErrorText(errno);
    parser.Finish(names);
    return std::nullopt;
}

std::optional<std::string> InsertNameList(const NameListOption& option,
                                          std::vector<std::string>& names) {
    const bool standard_input = option.path == "-";
    const std::string shown = standard_input ? "standard input" : QuotedName(option.path);
    std::FILE* stream = standard_input ? stdin : std::fopen(option.path.c_str(), "rb");
    if (stream == nullptr) {
        return "cannot read the list of names " + shown + ": " + SystemErrorText(errno);
    }
    std::vector<std::string> listed;
    const auto problem = ReadNameList(stream, option.null_separated, listed);
    if (!standard_input) std::fclose(stream);
    if (problem) return "cannot read the list of names " + shown + ": " + *problem;
    // The position must not exceed the number of names. With a and b given, position 1 and a list
    // of x and y, the result is a, x, y, b.
    const auto place = names.begin() + static_cast<std::ptrdiff_t>(option.position);
    names.insert(place, std::make_move_iterator(listed.begin()),
                 std::make_move_iterator(listed.end()));
    // A run over nothing would only empty the reports (and draw an empty profile).
    if (names.empty()) {
        return "the list of names " + shown +
               " holds no names and no FILE is given: there is nothing to analyse";
    }
    return std::nullopt;
}

}  // namespace kelmarin
