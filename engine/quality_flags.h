// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Quality flags: the reasons to doubt a measurement, a file, a sample or a run's settings, with
// their codes for the tables and their meanings in words. They change no result.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarin {

// A reason to doubt a measurement, a file, a sample or a run's settings. Flags are warnings: they
// change no value, no report and no exit status; they are shown beside the values they concern,
// and a user may leave flagged measurements out of the statistics in the views that offer it.
enum class QualityFlag : std::uint8_t {
    // Of one analyte's measurement in one scan.
    ViNoFallingStep,  // no falling step in the Vi window: a fallback chose the minimum
    VfNoFallingStep,  // no falling step in the Vf window: a fallback chose the maximum
    NoPointChosen,    // a fallback chose no point (oxygen: the 666.0 placeholder entered)
    NegativeHeight,   // the height is below 0
    ViWindowEmpty,    // the Vi window holds no point of the scan
    VfWindowEmpty,    // the Vf window holds no point of the scan
    ViAboveVf,        // Vi is above Vf
    NotFinite,        // a potential, a current or the height reads nan or inf
    WindowPastData,   // a window's reads went past the scan's last smoothed point
    UnsmoothedPoint,  // a chosen point lies in the smoothing's head or in the scan's last h
    AbsurdCurrent,    // a current read, directly or through the smoothing, is >= 1 A or not finite
    EdgeExtremum,     // a chosen point on its window's edge, the current beyond it as extreme
    // Of one analyte's measurement above its baseline.
    EdgePeak,        // the highest point above the baseline is the peak region's first or last
    BelowDetection,  // the height above the baseline is under three times the noise
    BaselineFit,     // the baseline could not be fitted: nothing is measured above it
    // Of one scan file, whatever is measured in it.
    WideSmoothing,  // the smoothing half-width reaches past half the scan's points
    IrregularData,  // the data section's lines do not hold two numbers each
    // Of one sample, for one analyte.
    NotScanInSample,   // a file that is not a scan file takes a replicate's place
    FlaggedReplicate,  // a kept replicate carries a flag
    FewReplicates,     // fewer kept replicates with a value than the settings ask for
    // Of the run's settings.
    NoStatistics,  // the replicate and omit counts leave fewer than two replicates
};

// A set of flags, in the order of QualityFlag.
class QualityFlags {
public:
    QualityFlags() = default;
    QualityFlags(std::initializer_list<QualityFlag> flags) {
        for (QualityFlag flag : flags) Add(flag);
    }

    void Add(QualityFlag flag) { bits_ |= Bit(flag); }
    void Add(QualityFlags flags) { bits_ |= flags.bits_; }
    bool Has(QualityFlag flag) const { return (bits_ & Bit(flag)) != 0; }
    bool Any() const { return bits_ != 0; }
    std::vector<QualityFlag> List() const;

    friend bool operator==(QualityFlags, QualityFlags) = default;

private:
    static std::uint32_t Bit(QualityFlag flag) {
        return std::uint32_t{1} << static_cast<unsigned>(flag);
    }
    std::uint32_t bits_ = 0;
};

// The flag's short, stable code for tables ("vi-no-step"), and its meaning in words.
std::string_view FlagCode(QualityFlag flag);
std::string_view FlagMeaning(QualityFlag flag);
// Every flag of the set: codes joined by ";" (empty for none), meanings joined by "; ".
std::string FlagCodes(QualityFlags flags);
std::string FlagMeanings(QualityFlags flags);
// Every flag there is, in order: for a manual or a legend.
std::vector<QualityFlag> AllQualityFlags();

}  // namespace kelmarin
