// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/kelmarin-batch/picture_names.h"

#include <algorithm>

#include "engine/quoted_excerpt.h"

namespace kelmarin {
namespace {

constexpr std::size_t LongestName = 255;
constexpr std::string_view Ending = ".png";
constexpr std::string_view ProfileStem = "profile-";

bool ContinuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// `stem` cut so that it and `suffix` fit a file name, never inside a UTF-8 character.
std::string Fitted(const std::string& stem, const std::string& suffix) {
    const std::size_t room = LongestName - Ending.size() - suffix.size();
    if (stem.size() <= room) return stem + suffix + std::string(Ending);
    std::size_t cut = room;
    while (cut > 0 && ContinuesCharacter(stem[cut])) --cut;
    return stem.substr(0, cut) + suffix + std::string(Ending);
}

}  // namespace

PictureNames::PictureNames(Taken taken_elsewhere) : taken_elsewhere_(std::move(taken_elsewhere)) {
    const std::string stem(ProfilePictureName.substr(0, ProfilePictureName.size() - Ending.size()));
    profile_ = Free(stem);
    given_.insert(profile_);
}

std::string PictureNames::For(std::string_view listed_name) {
    return Give(listed_name);
}

// Cut as a plot's label is: two analytes whose names begin alike still get names of their own,
// "-2" and on.
std::string PictureNames::ProfileOf(std::string_view analyte) {
    return Give(std::string(ProfileStem) + ShownName(analyte));
}

std::string PictureNames::Give(std::string_view stem_text) {
    std::string stem(stem_text);
    std::replace(stem.begin(), stem.end(), '/', '_');
    std::string name = Free(stem);
    given_.insert(name);
    return name;
}

std::string PictureNames::Free(const std::string& stem) {
    const auto taken = [this](const std::string& name) {
        return given_.count(name) != 0 || (taken_elsewhere_ && taken_elsewhere_(name));
    };
    std::string name = Fitted(stem, "");
    for (int copy = 2; taken(name); ++copy) name = Fitted(stem, "-" + std::to_string(copy));
    return name;
}

}  // namespace kelmarin
