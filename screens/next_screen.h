// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis settings screen (TAnalysisInput): smoothing, replicates, omitted scans and the
// peak table with its rows' calibrations and baselines, whose texts a run takes as they stand.

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <memory>
#include <vector>

#include "engine/analysis_settings.h"
#include "framework/form.h"
#include "screens/baselines_dialog.h"
#include "screens/calibration_dialog.h"

namespace kelmarin {

// The analysis settings screen, second in the flow: smoothing, replicates, omitted scans and
// the peak windows. Its entries keep their values for the life of the program, the calibrations
// and baselines of the peak table's rows among them, which its Calibration... and Baselines...
// buttons edit in dialogs of their own.
//
// Each control keeps the program's own name as its object name, which the tests and assistive
// tools find it by:
//
//   object name member                  role
//   Panel1      counts_panel_           the smoothing, replicate and omit group
//   Panel2      peaks_panel_            the peak definitions group
//   Label1      smoothing_label_        "Individual scan smoothing:"
//   ComboBox1   smoothing_box_          smoothing: none or moving average
//   Label2      half_width_label_       "Plus or minus:"
//   Label3      replicates_label_       "Number of replicate scans per sample"
//   Edit1       replicates_edit_        replicates per sample
//   Label4      omit_label_             "Omit first x scan(s)"
//   Panel3      peak_table_             the table of peaks
//   Label6      peaks_heading_          "Peak Definitions:"
//   CheckBox7   oxygen_check_           Oxygen: the peak a run measures
//   CheckBox8   peroxide_check_         Hydrogen peroxide
//   CheckBox9   sulfide_check_          HS-
//   CheckBox10  iron_sulfide_check_     FeS
//   Label7      vi_heading_             "Vi:" over the first column
//   Edit2       vi_edit_                oxygen Vi
//   Label8      vf_heading_             "Vf:" over the second column
//   Edit3       vf_edit_                oxygen Vf
//   Edit4       peroxide_vi_edit_       hydrogen peroxide Vi
//   Edit5       peroxide_vf_edit_       hydrogen peroxide Vf
//   Edit6       sulfide_vi_edit_        HS- Vi
//   Edit7       sulfide_vf_edit_        HS- Vf
//   Edit8       iron_sulfide_vi_edit_   FeS Vi
//   Edit9       iron_sulfide_vf_edit_   FeS Vf
//   CheckBox11  other_check_            the other peak
//   Edit10      other_name_edit_        the other peak's name
//   Edit11      other_vi_edit_          the other peak's Vi
//   Edit12      other_vf_edit_          the other peak's Vf
//   Next        next_button_            OK (Next)
//   Back        back_button_            Back
//   Edit13      half_width_edit_        the half-width h (plus or minus points)
//   Label9      points_label_           "points."
//   Edit14      omit_edit_              scans omitted per sample
//   CalibrationButton calibration_button_ Calibration...: opens the calibration dialog
//   BaselinesButton baselines_button_   Baselines...: opens the baselines dialog
class TAnalysisInput : public Form {
    Q_OBJECT

public:
    TAnalysisInput();

    void NextClick(QObject* sender);
    void BackClick(QObject* sender);
    void Edit1Change(QObject* sender);
    void Edit14Change(QObject* sender);
    void ComboBox1Change(QObject* sender);
    void CalibrationClick(QObject* sender);
    void BaselinesClick(QObject* sender);

    // The item of ComboBox1 whose text its box shows, or -1.
    int SelectedSmoothing() const;
    // What a run takes from here, the texts as they stand; the directory and the files are
    // left empty.
    AnalysisSettings ChosenSettings() const;

    // The calibration dialog, which Calibration... shows.
    TCalibrationDialog& Calibrations() const { return *calibrations_; }
    // The baselines dialog, which Baselines... shows.
    TBaselinesDialog& Baselines() const { return *baselines_; }

signals:
    // Next, once its numbers have converted: the review screen, please, showing these texts
    // (the replicates and omitted scans as typed, the points as 2h + 1).
    void NextAsked(const QString& replicates, const QString& omit, const QString& points);

private:
    void CreateUpperGroup();
    void CreatePeakTable();
    void CreateButtons();
    void SetTabOrder();
    // The rows' names as the calibration and baselines dialogs show them, in the table's order.
    QStringList RowNames() const;
    std::vector<PeakRowTexts> OtherPeaks() const;

    QFrame* counts_panel_;
    QFrame* peaks_panel_;
    QLabel* smoothing_label_;
    QComboBox* smoothing_box_;
    QLabel* half_width_label_;
    QLabel* replicates_label_;
    QLineEdit* replicates_edit_;
    QLabel* omit_label_;
    QFrame* peak_table_;
    QLabel* peaks_heading_;
    QCheckBox* oxygen_check_;
    QCheckBox* peroxide_check_;
    QCheckBox* sulfide_check_;
    QCheckBox* iron_sulfide_check_;
    QLabel* vi_heading_;
    QLineEdit* vi_edit_;
    QLabel* vf_heading_;
    QLineEdit* vf_edit_;
    QLineEdit* peroxide_vi_edit_;
    QLineEdit* peroxide_vf_edit_;
    QLineEdit* sulfide_vi_edit_;
    QLineEdit* sulfide_vf_edit_;
    QLineEdit* iron_sulfide_vi_edit_;
    QLineEdit* iron_sulfide_vf_edit_;
    QCheckBox* other_check_;
    QLineEdit* other_name_edit_;
    QLineEdit* other_vi_edit_;
    QLineEdit* other_vf_edit_;
    QPushButton* next_button_;
    QPushButton* back_button_;
    QLineEdit* half_width_edit_;
    QLabel* points_label_;
    QLineEdit* omit_edit_;
    QPushButton* calibration_button_;
    QPushButton* baselines_button_;
    std::unique_ptr<TCalibrationDialog> calibrations_;
    std::unique_ptr<TBaselinesDialog> baselines_;
};

}  // namespace kelmarin
