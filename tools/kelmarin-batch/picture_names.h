// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file names of a run's --plots pictures: unique within the run, clear of the files it must
// not overwrite, and short enough for the file system.

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace kelmarin {

inline constexpr std::string_view ProfilePictureName = "profile.png";

// Names the pictures of one run, all in one directory. A scan file's picture is its listed
// name, every "/" made "_", with ".png" added; a name already given in this run (the same file
// listed twice, names that differ only by "/" and "_", or profile.png) gets "-2", "-3", ...
// before ".png", and so does a name that `taken_elsewhere` says belongs to a file the run must
// not overwrite; the profile itself is profile.png unless that is such a file. Other bytes are
// kept as they are. A name is cut, at a whole UTF-8 character, so that it fits the 255 bytes a
// file name may have. The profile of an analyte besides oxygen is "profile-" and its name, cut
// to ShownName with "…", made a file name by the same rules, after every picture named before it.
class PictureNames {
public:
    using Taken = std::function<bool(const std::string& name)>;
    explicit PictureNames(Taken taken_elsewhere = {});
    std::string For(std::string_view listed_name);
    const std::string& Profile() const { return profile_; }
    std::string ProfileOf(std::string_view analyte);

private:
    std::string Give(std::string_view stem);
    std::string Free(const std::string& stem);

    Taken taken_elsewhere_;
    std::set<std::string> given_;
    std::string profile_;
};

}  // namespace kelmarin
