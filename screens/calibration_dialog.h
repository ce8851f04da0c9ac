// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The calibration dialog of the settings screen: a slope and a zero current for each row of the
// peak table, kept for the life of the program.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <array>

#include "engine/analysis_settings.h"
#include "framework/form.h"

namespace kelmarin {

// The rows of the peak table, in the table's order: oxygen, then the four others.
inline constexpr int PeakRowCount = 5;

// The calibrations of the peak table's rows: a line per row with its name, its slope in nA per
// uM and its current at zero concentration in nA. The settings window has no room beside its
// table, so they live here, shown modally from its Calibration... button. OK keeps the texts,
// Cancel (or closing the window) keeps those kept before; what is kept lasts as long as the
// program, as every other setting does.
//
// Each control keeps an object name of its own, which the tests and assistive tools find it by
// (N is the row, 1 for oxygen to 5 for the free row):
//
//   object name        member              role
//   SlopeHeading       slope_heading_      "Slope (nA/µM)" over the slope boxes
//   ZeroHeading        zero_heading_       "Zero (nA)" over the zero boxes
//   RowNameN           lines_[N-1].name    the row's name
//   SlopeN             lines_[N-1].slope   the row's slope, "<row> slope (nA/µM)"
//   ZeroN              lines_[N-1].zero    the row's zero current, "<row> zero (nA)"
//   CalibrationOK      ok_button_          OK: keeps the texts
//   CalibrationCancel  cancel_button_      Cancel: drops the changes
class TCalibrationDialog : public Form {
    Q_OBJECT

public:
    TCalibrationDialog();

    // Shows the kept texts under the rows' current `names` (PeakRowCount of them, in the table's
    // order) and returns once the user has closed the dialog.
    void Edit(const QStringList& names);
    // The texts OK kept, one per row in the table's order.
    const std::array<CalibrationTexts, PeakRowCount>& Kept() const { return kept_; }

    void OKClick(QObject* sender);
    void CancelClick(QObject* sender);

private:
    struct Line {
        QLabel* name;
        QLineEdit* slope;
        QLineEdit* zero;
    };

    void CreateLines();
    void Name(Line& line, const QString& whole);

    QLabel* slope_heading_;
    QLabel* zero_heading_;
    std::array<Line, PeakRowCount> lines_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;
    std::array<CalibrationTexts, PeakRowCount> kept_;
};

}  // namespace kelmarin
