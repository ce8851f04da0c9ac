// SPDX-License-Identifier: GPL-3.0-or-later
// One scan file and the settings texts a run converts for it, through the reader, the smoothing
// and the oxygen peak measurement, as the batch run takes a file. Input: the smoothing
// half-width text, the Vi text, the Vf text and the decimal separator, one a line, then the
// file's bytes.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "engine/number_text.h"
#include "engine/run_error.h"
#include "engine/scan_settings.h"
#include "engine/scan_steps.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/memory_file.h"

namespace {

using namespace kelmarin;
using fuzzing::Require;

// Like the program's, the engine state lives on from one file to the next, so each input meets
// whatever the inputs before it left behind.
EngineState& State() {
    static auto* const state = new EngineState;
    return *state;
}

bool SlotsZeroBelow(const std::array<double, MaxScanPoints>& values, int end) {
    for (int i = 0; i < end; ++i) {
        if (values[static_cast<std::size_t>(i)] != 0.0) return false;
    }
    return true;
}

// What the last scan file leaves for the files after it.
struct CarriedOver {
    ScanHeader Header;
    int PointCount = 0;
    double EndMarkerSlot = 0.0;

    static CarriedOver From(const EngineState& state) {
        return {state.Header, state.Scan.ScanPointCount, state.Scan.SmoothedCurrent[NoChoiceIndex]};
    }
};

// A file that is not a scan file changes only the label: the header fields, the point count and
// the end marker stay as the last scan file left them, and the arrays as the run cleared them.
void CheckNotScanFile(const CarriedOver& before, const EngineState& after) {
    const ScanHeader& b = before.Header;
    const ScanHeader& a = after.Header;
    Require(a.Date == b.Date && a.Time == b.Time && a.Aux1 == b.Aux1 && a.Aux2 == b.Aux2,
            "a file that is not a scan file changed the header fields");
    Require(after.Scan.ScanPointCount == before.PointCount,
            "a file that is not a scan file changed the point count");
    Require(std::bit_cast<std::uint64_t>(after.Scan.SmoothedCurrent[NoChoiceIndex]) ==
                std::bit_cast<std::uint64_t>(before.EndMarkerSlot),
            "a file that is not a scan file changed the end marker");
    Require(SlotsZeroBelow(after.Scan.ScanPotential, NoChoiceIndex) &&
                SlotsZeroBelow(after.Scan.ScanCurrent, NoChoiceIndex) &&
                SlotsZeroBelow(after.Scan.SmoothedCurrent, NoChoiceIndex),
            "a file that is not a scan file wrote into the scan arrays");
}

// Only the data section writes potentials and currents, and only below the point count; the
// end marker survives unless the smoothing reaches slot 9999.
void CheckScanFile(const ScanArrays& scan, int half_width) {
    const int count = scan.ScanPointCount;
    for (int i = count; i < MaxScanPoints; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        Require(scan.ScanPotential[slot] == 0.0 && scan.ScanCurrent[slot] == 0.0,
                "the reader wrote a point past the point count");
    }
    if (!(count == MaxScanPoints && half_width == 0)) {
        Require(scan.SmoothedCurrent[NoChoiceIndex] == EndMarker, "the end marker is missing");
    }
}

// The numbers the summary line and the result line show for the file. The result line's value
// reads back, in the same locale, as a number.
void FormatMeasurement(const PeakResult& peak, std::string_view separator) {
    std::string columns;
    AppendReportedText(columns, peak.MinPotential);
    AppendReportedText(columns, peak.MaxPotential);
    AppendReportedText(columns, peak.PeakHeight);
    const double shown = RoundUp4(peak.PeakHeight);
    const std::string result = FormatGeneral(shown, separator);
    if (std::isfinite(shown)) {
        Require(ParseFloat(result, separator).has_value(),
                "the result line's O2 value does not read back as a number");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::MemoryFile file;
    fuzzing::FuzzInput input(data, size);
    const std::string smoothing_text(input.TakeLine());
    const std::string vi_text(input.TakeLine());
    const std::string vf_text(input.TakeLine());
    const std::string separator(fuzzing::LocaleSeparator(input.TakeLine()));
    file.Replace(input.Rest());

    EngineState& state = State();
    state.Scan.ClearForNextFile();
    const CarriedOver before = CarriedOver::From(state);
    state.Reader.ReadScanFile(file.Path(), state.Scan, state.Header);
    Require(state.Scan.ScanPointCount >= 0 && state.Scan.ScanPointCount <= MaxScanPoints,
            "the point count is outside the arrays");
    if (state.Header.FileLabel == NotScanDataFile) {
        CheckNotScanFile(before, state);
        return 0;
    }
    try {
        SmoothScanStep(ConvertHalfWidth(smoothing_text).Value(), state);
    } catch (const ConversionError&) {
        return 0;  // the run stops here, as it does for a half-width that is not an integer
    } catch (const RunError&) {
        return 0;
    }
    const std::optional<int> half_width = ParseInteger(smoothing_text);
    Require(half_width.has_value(), "a half-width that is not an integer was accepted");
    CheckScanFile(state.Scan, *half_width);

    try {
        const auto vi = static_cast<float>(StrToFloat(vi_text, separator));
        const auto vf = static_cast<float>(StrToFloat(vf_text, separator));
        MeasureOxygenPeak(state.Scan, vi, vf, state.Peak);
    } catch (const ConversionError&) {
        return 0;  // Vi or Vf that is not a number stops the run before the measurement
    }
    FormatMeasurement(state.Peak, separator);
    return 0;
}
