// SPDX-License-Identifier: GPL-3.0-or-later
// Every analyte is measured by oxygen's rule; only oxygen keeps the end marker's current when a
// fallback chooses no point, and nothing of one measurement reaches the next.
#include "engine/analyte_measurement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_steps.h"
#include "tests/support/analyte_scans.h"
#include "tests/support/measurement_cases.h"
#include "tests/support/peak_text.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
namespace {

using test_support::MeasurementCase;
using test_support::PeakText;
using test_support::TempDir;
using test_support::ValueText;

std::vector<MeasurementCase> Cases() {
    std::vector<MeasurementCase> cases = test_support::MeasurementCases();
    cases.push_back(test_support::LastSlotCase());
    return cases;
}

// Reads and smooths the case's scan into `state` through the run's own steps.
void ReadInto(const MeasurementCase& c, EngineState& state) {
    const TempDir dir;
    ASSERT_TRUE(ReadScanStep(dir.Write("scan.txt", c.bytes), state));
    SmoothScanStep(std::stoi(c.smoothing), state);
}

std::unique_ptr<EngineState> Read(const MeasurementCase& c) {
    auto state = std::make_unique<EngineState>();
    ReadInto(c, *state);
    return state;
}

// The case's windows for an analyte other than oxygen, with a calibration of 2 nA/uM from 1 nA.
Analyte AnalyteOf(const MeasurementCase& c) {
    Analyte analyte;
    analyte.Name = "HS-";
    analyte.Vi = std::stof(c.vi);
    analyte.Vf = std::stof(c.vf);
    analyte.Calibrated = Calibration{2.0, 1.0};
    return analyte;
}

bool Chosen(const test_support::Choice& choice) {
    return choice.from_falling_step || choice.index != NoChoiceIndex;
}

// Oxygen's peak and the analyte's are one; the analyte has a height exactly where both points
// were chosen, the difference of their smoothed currents as stored, and never one from the end
// marker's slot.
TEST(AnalyteMeasurement, OxygensRuleWithoutTheEndMarker) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto state = Read(c);
        const ScanArrays& scan = state->Scan;
        const Analyte analyte = AnalyteOf(c);
        PeakResult oxygen;
        MeasureOxygenPeak(scan, analyte.Vi, analyte.Vf, oxygen);

        const AnalyteValue value = MeasureAnalyte(scan, analyte);

        EXPECT_EQ(PeakText(value.Peak), PeakText(oxygen));
        EXPECT_EQ(value.Peak.MaxIndex, c.maximum.index);
        EXPECT_EQ(value.Peak.MaxFound, c.maximum.from_falling_step);
        EXPECT_EQ(value.Peak.MinIndex, c.minimum.index);
        EXPECT_EQ(value.Peak.MinFound, c.minimum.from_falling_step);
        EXPECT_EQ(PeakStatus(value.Peak), c.status);
        if (Chosen(c.maximum) && Chosen(c.minimum)) {
            const auto slot = [&](int index) {
                return static_cast<float>(scan.SmoothedCurrent[static_cast<std::size_t>(index)]);
            };
            const double height =
                static_cast<double>(slot(c.maximum.index)) - slot(c.minimum.index);
            ASSERT_TRUE(value.Height());
            EXPECT_EQ(*value.Height(), oxygen.PeakHeight);
            EXPECT_EQ(*value.Height(), height);
            ASSERT_TRUE(value.Concentration());
            EXPECT_EQ(*value.Concentration(), (height - 1.0) / 2.0);
        } else {
            EXPECT_FALSE(value.Height()) << *value.Height();
            EXPECT_FALSE(value.Concentration());
        }
    }
}

// Oxygen keeps the summary report's value in every case, the end marker's current included.
TEST(AnalyteMeasurement, OxygenAlwaysHasTheReportedHeight) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto state = Read(c);
        Analyte oxygen = AnalyteOf(c);
        oxygen.Name = OxygenName;
        oxygen.IsOxygen = true;

        const AnalyteValue value = MeasureAnalyte(state->Scan, oxygen);

        ASSERT_TRUE(value.Height());
        EXPECT_EQ(*value.Height(), value.Peak.PeakHeight);
        ASSERT_TRUE(value.Concentration());
        EXPECT_EQ(*value.Concentration(), (value.Peak.PeakHeight - 1.0) / 2.0);
    }
}

// Measured after any other scan and analyte in the same state, as a run measures file after
// file, an analyte gives what it gives measured alone in a fresh state; and on one scan, the
// analytes' order changes nothing.
TEST(AnalyteMeasurement, NothingCarriedOverFromAnEarlierScanOrAnalyte) {
    const std::vector<MeasurementCase> cases = Cases();
    for (const auto& earlier : cases) {
        for (const auto& later : cases) {
            SCOPED_TRACE(earlier.name + ", then " + later.name);
            const Analyte first = AnalyteOf(earlier);
            const Analyte second = AnalyteOf(later);
            const std::string alone = ValueText(MeasureAnalyte(Read(later)->Scan, second));

            const auto state = std::make_unique<EngineState>();
            ReadInto(earlier, *state);
            MeasureAnalyte(state->Scan, first);
            ReadInto(later, *state);
            const ScanArrays& scan = state->Scan;
            EXPECT_EQ(ValueText(MeasureAnalyte(scan, second)), alone);
            const std::string first_here = ValueText(MeasureAnalyte(scan, first));
            EXPECT_EQ(ValueText(MeasureAnalyte(scan, second)), alone);
            EXPECT_EQ(ValueText(MeasureAnalyte(scan, first)), first_here);
        }
    }
}

}  // namespace
}  // namespace kelmarin
