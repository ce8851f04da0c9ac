// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings screen's texts that decide a measurement, typed in as a user would, and the
// summary report the engine gives for one file with them.

#include <QString>
#include <string>

namespace kelmarin {
class TAnalysisInput;
}

namespace kelmarin::test_support {

// The settings screen's texts that decide a scan's measurement.
struct SettingsTexts {
    QString smoothing;
    QString vi;
    QString vf;
    bool oxygen = true;
};

// Types the texts into the settings screen, as a user would before RUN or a double-click.
void EnterTexts(TAnalysisInput& settings, const SettingsTexts& texts);

// The summary report's body of a run over one file, `name` holding `bytes`, with these texts.
std::string SummaryOfOneFile(const std::string& name, const std::string& bytes,
                             const SettingsTexts& texts);

}  // namespace kelmarin::test_support
