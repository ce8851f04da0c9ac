// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The baselines dialog of the settings screen: a baseline method and its background windows for
// each row of the peak table, and the smoothing the baseline measurement reads, kept for the
// life of the program.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <array>

#include "engine/analysis_settings.h"
#include "framework/form.h"
#include "screens/calibration_dialog.h"

namespace kelmarin {

// The baselines of the peak table's rows: a line per row with its name, its method ("none" for
// a peak measured as ever, without one) and the potentials in V of its left and right background
// windows, an empty box taking the run's default window; below them, one smoothing for every
// baseline, whose half-width and order only a Savitzky-Golay smoothing takes. Shown modally from
// the settings window's Baselines... button, as the calibrations are: OK keeps the texts, Cancel
// (or closing the window) keeps those kept before; what is kept lasts as long as the program.
//
// Each control keeps an object name of its own, which the tests and assistive tools find it by
// (N is the row, 1 for oxygen to 5 for the free row):
//
//   object name             member                 role
//   MethodHeading           method_heading_        "Baseline" over the method choices
//   LeftFromHeading         window_headings_[0]    "Left from (V)"
//   LeftToHeading           window_headings_[1]    "Left to (V)"
//   RightFromHeading        window_headings_[2]    "Right from (V)"
//   RightToHeading          window_headings_[3]    "Right to (V)"
//   RowNameN                lines_[N-1].name       the row's name
//   BaselineMethodN         lines_[N-1].method     "<row> baseline": none, tangent, linear,
//                                                  quadratic, cubic or exponential
//   LeftFromN               lines_[N-1].left_from  "<row> left background from"
//   LeftToN                 lines_[N-1].left_to    "<row> left background to"
//   RightFromN              lines_[N-1].right_from "<row> right background from"
//   RightToN                lines_[N-1].right_to   "<row> right background to"
//   BaselineSmoothingLabel  smoothing_label_       "Smoothing:"
//   BaselineSmoothing       smoothing_box_         "Baseline smoothing": moving, savitzky-golay
//                                                  or none
//   HalfWidthLabel          half_width_label_      "Half-width:"
//   SavitzkyGolayHalfWidth  half_width_edit_       "Savitzky-Golay half-width (points)"
//   OrderLabel              order_label_           "Order:"
//   SavitzkyGolayOrder      order_edit_            "Savitzky-Golay order"
//   BaselinesOK             ok_button_             OK: keeps the texts
//   BaselinesCancel         cancel_button_         Cancel: drops the changes
class TBaselinesDialog : public Form {
    Q_OBJECT

public:
    TBaselinesDialog();

    // Shows the kept texts under the rows' current `names` (PeakRowCount of them, in the table's
    // order) and returns once the user has closed the dialog.
    void Edit(const QStringList& names);
    // The texts OK kept, one per row in the table's order.
    const std::array<BaselineTexts, PeakRowCount>& Kept() const { return kept_; }
    const PeakSmoothingTexts& KeptSmoothing() const { return kept_smoothing_; }

    void OKClick(QObject* sender);
    void CancelClick(QObject* sender);
    void SmoothingChange(QObject* sender);

private:
    struct Line {
        QLabel* name;
        QComboBox* method;
        QLineEdit* left_from;
        QLineEdit* left_to;
        QLineEdit* right_from;
        QLineEdit* right_to;
    };

    void CreateHeadings();
    void CreateLines();
    void CreateSmoothing(int top);
    void CreateButtons(int top);
    void SetTabOrder();
    void Name(Line& line, const QString& whole);
    void ShowKept();

    QLabel* method_heading_;
    std::array<QLabel*, 4> window_headings_;
    std::array<Line, PeakRowCount> lines_;
    QLabel* smoothing_label_;
    QComboBox* smoothing_box_;
    QLabel* half_width_label_;
    QLineEdit* half_width_edit_;
    QLabel* order_label_;
    QLineEdit* order_edit_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;
    std::array<BaselineTexts, PeakRowCount> kept_;
    PeakSmoothingTexts kept_smoothing_;
};

}  // namespace kelmarin
