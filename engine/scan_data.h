// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The scan read last, as the analysis holds it: fixed arrays of potentials, currents and
// smoothed currents with the end marker's slot, and the file's header fields.

#include <array>
#include <string>
#include <string_view>

namespace kelmarin {

inline constexpr int MaxScanPoints = 10000;
// The fallbacks of the peak measurement start from this slot, so a fallback that chooses no
// point reports the end marker's current.
inline constexpr int NoChoiceIndex = MaxScanPoints - 1;
inline constexpr double EndMarker = 666.0;
inline constexpr std::string_view NotScanDataFile = "Not scan data file";

// The scan read last: potentials in volts with their sign inverted, currents in nanoamperes.
struct ScanArrays {
    std::array<double, MaxScanPoints> ScanPotential{};
    std::array<double, MaxScanPoints> ScanCurrent{};
    std::array<double, MaxScanPoints> SmoothedCurrent{};
    int ScanPointCount = 0;

    // Clears every slot the next file may leave unwritten. The end marker slot of the smoothed
    // current is left for the reader to set.
    void ClearForNextFile() { ClearBelow(MaxScanPoints); }
    // The same, for arrays whose slots from `extent` on are zero already but the last: a run
    // that knows how far the previous file wrote clears no more than that.
    void ClearBelow(int extent);
};

struct ScanHeader {
    std::string FileLabel;
    std::string Date;
    std::string Time;
    std::string Aux1;
    std::string Aux2;
};

}  // namespace kelmarin
