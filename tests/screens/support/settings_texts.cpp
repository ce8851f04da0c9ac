// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/support/settings_texts.h"

#include <QCheckBox>
#include <QLineEdit>

#include "screens/next_screen.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/support/run_fixture.h"

namespace kelmarin::test_support {

// Carries one set of four values either into the settings screen's controls or into a run that
// needs no screen, so that a test can hold what the screens show against what the run reports for
// the same input.
void EnterTexts(TAnalysisInput& settings, const SettingsTexts& texts) {
    Edit13(settings)->setText(texts.smoothing);
    Edit2(settings)->setText(texts.vi);
    Edit3(settings)->setText(texts.vf);
    CheckBox7(settings)->setChecked(texts.oxygen);
}

std::string SummaryOfOneFile(const std::string& name, const std::string& bytes,
                             const SettingsTexts& texts) {
    RunFixture run;
    // The texts go in as typed, with no conversion here.
    run.settings.SmoothingText = texts.smoothing.toStdString();
    run.settings.ViText = texts.vi.toStdString();
    run.settings.VfText = texts.vf.toStdString();
    run.settings.OxygenChecked = texts.oxygen;
    run.Add(name, bytes);
    run.Run();
    return run.SummaryBody();
}

}  // namespace kelmarin::test_support
