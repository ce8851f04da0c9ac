// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The --files-from list of file names, read piece by piece, one name a line or NUL-separated,
// for campaigns too long for a command line.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarin {

// A list of file names given in a file rather than as arguments, so that a campaign of any
// length gets past the kernel's limit on the size of a command line.
struct NameListOption {
    // The file that holds the names; "-" is standard input.
    std::string path;
    // Each name ends in a NUL byte (as find -print0 writes them) instead of a line feed.
    bool null_separated = false;
    // Where the list's names go among the names given as arguments: after those before the
    // option, before those after it.
    std::size_t position = 0;
};

// Splits a name list into names as its bytes arrive, in pieces of any size.
//
// One name a line: a line feed ends a name, a carriage return just before it is dropped (lists
// written on other systems end their lines in CR LF), and the last name needs no line feed.
// Empty lines are skipped, since no file has an empty name. A NUL byte is an error: no name
// holds one, and a list that does was most likely written for --null.
//
// NUL-separated: a NUL byte ends a name and nothing else is looked at, so a name may hold line
// feeds and carriage returns. Empty names are skipped here as well.
class NameListParser {
public:
    explicit NameListParser(bool null_separated) : null_separated_(null_separated) {}

    // Takes the next bytes of the list and appends the names they complete to `names`. Returns
    // false, with the reason in Error(), when the list cannot be a list of names.
    bool Feed(std::string_view bytes, std::vector<std::string>& names);
    // Appends the last name, which needs no separator after it.
    void Finish(std::vector<std::string>& names);

    const std::string& Error() const { return error_; }

private:
    void EndName(std::vector<std::string>& names);

    bool null_separated_;
    std::string name_;
    std::size_t line_ = 1;
    std::string error_;
};

// Reads the whole list from `stream` piece by piece into `names` (after what it holds already).
// Returns why it could not, or nothing.
std::optional<std::string> ReadNameList(std::FILE* stream, bool null_separated,
                                        std::vector<std::string>& names);

// Reads the list that `option` names and puts its names into `names` at the option's place.
// Returns a message naming the list and why it could not be read, or why no run can follow (no
// name at all), or nothing.
std::optional<std::string> InsertNameList(const NameListOption& option,
                                          std::vector<std::string>& names);

}  // namespace kelmarin
