// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/analysis_settings.h"
#include "framework/form.h"

namespace kelmarin {

class Forms;

// The analysis settings screen, second in the flow: smoothing, replicates, omitted scans and
// the peak windows. Its entries keep their values for the life of the program.
class TAnalysisInput : public Form {
    Q_OBJECT

public:
    explicit TAnalysisInput(Forms& forms);

    QFrame* Panel1;
    QFrame* Panel2;
    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QFrame* Panel3;
    QLabel* Label6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QCheckBox* CheckBox9;
    QCheckBox* CheckBox10;
    QLabel* Label7;
    QLineEdit* Edit2;
    QLabel* Label8;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    QLineEdit* Edit9;
    QCheckBox* CheckBox11;
    QLineEdit* Edit10;
    QLineEdit* Edit11;
    QLineEdit* Edit12;
    QPushButton* Next;
    QPushButton* Back;
    QLineEdit* Edit13;
    QLabel* Label9;
    QLineEdit* Edit14;

    void NextClick(QObject* sender);
    void BackClick(QObject* sender);
    void FormShow(QObject* sender);
    void Edit1Change(QObject* sender);
    void Edit14Change(QObject* sender);
    void ComboBox1Change(QObject* sender);

    // The item of ComboBox1 whose text its box shows, or -1.
    int SelectedSmoothing() const;
    // What a run takes from here, the texts as they stand; the directory and the files are
    // left empty.
    AnalysisSettings ChosenSettings() const;

private:
    void CreateUpperGroup();
    void CreatePeakTable();
    void CreateButtons();
    void SetTabOrder();

    Forms& forms_;
};

}  // namespace kelmarin
