// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/calibration_dialog.h"

#include <QStyle>
#include <string>

#include "engine/quoted_excerpt.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

// Shows a line of two text boxes for each row of the peak table and keeps their texts between
// openings. The constructor builds the controls once; Edit then refills the names and boxes from
// kept_ and waits in ShowModal. OKClick writes the boxes back to kept_ before closing, while
// CancelClick only closes, so the next Edit overwrites abandoned changes. The texts are kept as
// typed, without a check that they are numbers.
constexpr int Top = 34;
constexpr int RowStep = 30;

// Object names count rows from 1, so "Slope" and row 0 give "Slope1".
QByteArray Numbered(const char* stem, int row) {
    return QByteArray(stem) + QByteArray::number(row + 1);
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TCalibrationDialog::TCalibrationDialog() {
    setObjectName(QStringLiteral("CalibrationDialog"));
    setWindowTitle(QStringLiteral("Calibration"));
    // With five rows the height is 34 + 150 + 48 = 232. The buttons start at 192 and are 30 high,
    // which leaves 10 below them.
    resize(380, Top + RowStep * PeakRowCount + 48);
    SetType(this, SansSerif(11), Qt::black);
    CreateLines();
    const int buttons_top = Top + RowStep * PeakRowCount + 8;
    ok_button_ =
        PlaceButton(this, "CalibrationOK", QStringLiteral("OK"), {188, buttons_top, 88, 30});
    cancel_button_ = PlaceButton(this, "CalibrationCancel", QStringLiteral("Cancel"),
                                 {284, buttons_top, 88, 30});
    ok_button_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancel_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(ok_button_);
    SetCancelButton(cancel_button_);
    // Row by row, slope before zero, as the eye reads the lines.
    QWidget* previous = nullptr;
    for (const Line& line : lines_) {
        for (QWidget* box : {static_cast<QWidget*>(line.slope), static_cast<QWidget*>(line.zero)}) {
            if (previous != nullptr) setTabOrder(previous, box);
            previous = box;
        }
    }
    // `previous` is now the zero box of the last row, so the chain goes on from there to the
    // buttons.
    SetTabChain({previous, ok_button_, cancel_button_});

    Bind(ok_button_, &QPushButton::clicked, this, &TCalibrationDialog::OKClick);
    Bind(cancel_button_, &QPushButton::clicked, this, &TCalibrationDialog::CancelClick);
}

void TCalibrationDialog::CreateLines() {
    slope_heading_ =
        PlaceLabel(this, "SlopeHeading", QStringLiteral("Slope (nA/µM)"), {170, 10, 96, 18});
    zero_heading_ = PlaceLabel(this, "ZeroHeading", QStringLiteral("Zero (nA)"), {276, 10, 96, 18});
    for (int row = 0; row < PeakRowCount; ++row) {
        const int top = Top + RowStep * row;
        Line& line = lines_[static_cast<std::size_t>(row)];
        line.name =
            Place<QLabel>(this, Numbered("RowName", row).constData(), {8, top + 3, 156, 16});
        line.slope = Place<QLineEdit>(this, Numbered("Slope", row).constData(), {170, top, 96, 22});
        line.zero = Place<QLineEdit>(this, Numbered("Zero", row).constData(), {276, top, 96, 22});
    }
}

// The row's name goes into the boxes' accessible names, so that a screen reader says which
// row and which unit a box holds.
// A name of any length is shown cut, as every label and message shows one.
void TCalibrationDialog::Name(Line& line, const QString& whole) {
    const QString name = QString::fromStdString(ShownName(whole.toStdString()));
    line.name->setText(name);
    line.name->setAccessibleName(name);
    line.slope->setAccessibleName(name + QStringLiteral(" slope (nA/µM)"));
    line.zero->setAccessibleName(name + QStringLiteral(" zero (nA)"));
}

// If `names` is shorter than the table, value() gives the remaining rows empty names; names beyond
// the last row are ignored.
void TCalibrationDialog::Edit(const QStringList& names) {
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        Line& line = lines_[row];
        Name(line, names.value(static_cast<qsizetype>(row)));
        line.slope->setText(QString::fromStdString(kept_[row].SlopeText));
        line.zero->setText(QString::fromStdString(kept_[row].ZeroText));
    }
    // Typing starts in the first slope box at each opening, wherever the focus was when the dialog
    // last closed.
    lines_.front().slope->setFocus();
    ShowModal();
}

// kept_ is filled before the form closes, so the caller of Edit can read the new texts from Kept()
// as soon as Edit returns.
void TCalibrationDialog::OKClick(QObject*) {
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        kept_[row] = {Text(lines_[row].slope), Text(lines_[row].zero)};
    }
    CloseForm();
}

void TCalibrationDialog::CancelClick(QObject*) {
    CloseForm();
}

}  // namespace kelmarin
