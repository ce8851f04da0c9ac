// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Holds no Qt type: the batch tool, which does not use Qt itself, draws its pictures through
// this.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_record.h"
#include "engine/scan_analysis.h"
#include "plots/profile_data.h"

namespace kelmarin {

// The scan plot and the profile plot drawn off screen, as PNG pictures: no display is needed.
class PlotPictures {
public:
    // Starts Qt on its off-screen platform, unless the program has already started Qt.
    PlotPictures();
    ~PlotPictures();
    PlotPictures(const PlotPictures&) = delete;
    PlotPictures& operator=(const PlotPictures&) = delete;

    // The bytes of a PNG picture of the plot.
    std::string ScanPng(const ScanAnalysis& analysis);
    // The O2 profile of the run these are the records of, as `choice` asks, with SE error bars.
    std::string ProfilePng(const std::vector<FileRecord>& records,
                           const ProfileChoice& choice = {});
    // The same for the analyte named `analyte`.
    std::string ProfilePng(const std::vector<FileRecord>& records, std::string_view analyte,
                           const ProfileChoice& choice = {});

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace kelmarin
