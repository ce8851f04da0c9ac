// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/baselines_dialog.h"

#include <QStyle>
#include <array>
#include <initializer_list>
#include <string>

#include "engine/quoted_excerpt.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

// Lays out a fixed grid of choice and text boxes once, in the constructor, and reuses it at each
// opening. Edit names the rows, ShowKept copies the kept texts into the boxes, and ShowModal then
// waits for the user. Only OKClick copies the boxes back into kept_ and kept_smoothing_, so
// leaving in another way changes nothing that callers read. The texts are stored as typed, with no
// parsing or range check here. SmoothingChange keeps the enabled boxes in step with the smoothing
// shown.
constexpr int Top = 34;
constexpr int RowStep = 30;
// The left edges of the method and the four window columns, and their widths.
constexpr int MethodLeft = 142;
constexpr int MethodWidth = 110;
// The columns are 98 apart and the boxes 90 wide, which leaves gaps of 8; the last box ends at 554
// + 90 = 644, 8 short of Width.
constexpr std::array<int, 4> WindowLefts = {260, 358, 456, 554};
constexpr int WindowWidth = 90;
constexpr int Width = 652;

// The method the choice "none" stands for: the row is measured without a baseline.
const QString NoMethod = QStringLiteral("none");
// The item in the smoothing box and the test in SmoothingChange must use the same text; if they
// differed, the half-width and order boxes would never be enabled.
const QString SavitzkyGolay = QStringLiteral("savitzky-golay");

// Rows count from 0 in the code but from 1 in the object names, so "LeftFrom" and row 0 give
// "LeftFrom1". Callers pass constData() of the temporary straight to Place, which copies the name
// before the temporary goes away.
QByteArray Numbered(const char* stem, int row) {
    return QByteArray(stem) + QByteArray::number(row + 1);
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// `column` picks the left edge from WindowLefts and must be 0 to 3, as the index is not checked.
QLineEdit* PlaceWindowEdit(QWidget* parent, const char* stem, int row, int column, int top) {
    auto* edit =
        Place<QLineEdit>(parent, Numbered(stem, row).constData(),
                         {WindowLefts[static_cast<std::size_t>(column)], top, WindowWidth, 22});
    // An empty box is no mistake: the run takes the default window.
    edit->setPlaceholderText(QStringLiteral("default"));
    return edit;
}

}  // namespace

TBaselinesDialog::TBaselinesDialog() {
    setObjectName(QStringLiteral("BaselinesDialog"));
    setWindowTitle(QStringLiteral("Baselines"));
    // With five rows this is 34 + 30 * 5 + 8 = 192, so the buttons start at 232 and the window is
    // 272 high.
    const int smoothing_top = Top + RowStep * PeakRowCount + 8;
    const int buttons_top = smoothing_top + 40;
    resize(Width, buttons_top + 40);
    SetType(this, SansSerif(11), Qt::black);
    CreateHeadings();
    CreateLines();
    CreateSmoothing(smoothing_top);
    CreateButtons(buttons_top);
    SetTabOrder();

    Bind(ok_button_, &QPushButton::clicked, this, &TBaselinesDialog::OKClick);
    Bind(cancel_button_, &QPushButton::clicked, this, &TBaselinesDialog::CancelClick);
    // Bound only after the box is filled: the first addItems moves the current index from -1 to 0,
    // which would otherwise already call SmoothingChange. ShowKept sets the enabled state instead.
    Bind(smoothing_box_, &QComboBox::currentIndexChanged, this, &TBaselinesDialog::SmoothingChange);
}

void TBaselinesDialog::CreateHeadings() {
    method_heading_ = PlaceLabel(this, "MethodHeading", QStringLiteral("Baseline"),
                                 {MethodLeft, 10, MethodWidth, 18});
    const std::array<const char*, 4> names = {"LeftFromHeading", "LeftToHeading",
                                              "RightFromHeading", "RightToHeading"};
    const std::array<QString, 4> captions = {
        QStringLiteral("Left from (V)"), QStringLiteral("Left to (V)"),
        QStringLiteral("Right from (V)"), QStringLiteral("Right to (V)")};
    for (std::size_t column = 0; column < names.size(); ++column) {
        window_headings_[column] = PlaceLabel(this, names[column], captions[column],
                                              {WindowLefts[column], 10, WindowWidth + 4, 18});
    }
}

void TBaselinesDialog::CreateLines() {
    for (int row = 0; row < PeakRowCount; ++row) {
        const int top = Top + RowStep * row;
        Line& line = lines_[static_cast<std::size_t>(row)];
        line.name =
            Place<QLabel>(this, Numbered("RowName", row).constData(), {8, top + 3, 128, 16});
        line.method = Place<QComboBox>(this, Numbered("BaselineMethod", row).constData(),
                                       {MethodLeft, top, MethodWidth, 22});
        line.name->setBuddy(line.method);
        // These texts are also the stored values: OKClick saves the current one and ShowKept looks
        // it up again, so rewording an item changes what callers of Kept() receive.
        line.method->addItems({NoMethod, QStringLiteral("tangent"), QStringLiteral("linear"),
                               QStringLiteral("quadratic"), QStringLiteral("cubic"),
                               QStringLiteral("exponential")});
        line.left_from = PlaceWindowEdit(this, "LeftFrom", row, 0, top);
        line.left_to = PlaceWindowEdit(this, "LeftTo", row, 1, top);
        line.right_from = PlaceWindowEdit(this, "RightFrom", row, 2, top);
        line.right_to = PlaceWindowEdit(this, "RightTo", row, 3, top);
    }
}

// One smoothing for every baseline, as the run measures them all alike.
void TBaselinesDialog::CreateSmoothing(int top) {
    smoothing_label_ = PlaceLabel(this, "BaselineSmoothingLabel", QStringLiteral("Smoothing:"),
                                  {8, top + 3, 128, 16});
    smoothing_box_ = Place<QComboBox>(this, "BaselineSmoothing", {MethodLeft, top, MethodWidth, 22},
                                      QStringLiteral("Baseline smoothing"));
    smoothing_box_->addItems({QStringLiteral("moving"), SavitzkyGolay, QStringLiteral("none")});
    half_width_label_ = PlaceLabel(this, "HalfWidthLabel", QStringLiteral("Half-width:"),
                                   {WindowLefts[0], top + 3, WindowWidth, 16});
    half_width_edit_ =
        Place<QLineEdit>(this, "SavitzkyGolayHalfWidth", {WindowLefts[1], top, WindowWidth, 22},
                         QStringLiteral("Savitzky-Golay half-width (points)"));
    order_label_ = PlaceLabel(this, "OrderLabel", QStringLiteral("Order:"),
                              {WindowLefts[2], top + 3, WindowWidth, 16});
    order_edit_ =
        Place<QLineEdit>(this, "SavitzkyGolayOrder", {WindowLefts[3], top, WindowWidth, 22},
                         QStringLiteral("Savitzky-Golay order"));
    smoothing_label_->setBuddy(smoothing_box_);
    half_width_label_->setBuddy(half_width_edit_);
    order_label_->setBuddy(order_edit_);
}

void TBaselinesDialog::CreateButtons(int top) {
    ok_button_ = PlaceButton(this, "BaselinesOK", QStringLiteral("OK"), {Width - 192, top, 88, 30});
    cancel_button_ =
        PlaceButton(this, "BaselinesCancel", QStringLiteral("Cancel"), {Width - 96, top, 88, 30});
    ok_button_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    cancel_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(ok_button_);
    SetCancelButton(cancel_button_);
}

// Row by row, left to right, as the eye reads the lines; then the smoothing and the buttons.
void TBaselinesDialog::SetTabOrder() {
    // `previous` carries over from row to row, so the last box of one row leads to the method of
    // the next. After the loops it is the last row's right_to, from which the chain goes on to the
    // smoothing.
    QWidget* previous = nullptr;
    for (const Line& line : lines_) {
        for (QWidget* box : std::initializer_list<QWidget*>{
                 line.method, line.left_from, line.left_to, line.right_from, line.right_to}) {
            if (previous != nullptr) setTabOrder(previous, box);
            previous = box;
        }
    }
    SetTabChain(
        {previous, smoothing_box_, half_width_edit_, order_edit_, ok_button_, cancel_button_});
}

// The row's name goes into the controls' accessible names, so that a screen reader says which
// row and which window a box holds. A name of any length is shown cut, as every label and
// message shows one.
void TBaselinesDialog::Name(Line& line, const QString& whole) {
    const QString name = QString::fromStdString(ShownName(whole.toStdString()));
    line.name->setText(name);
    line.name->setAccessibleName(name);
    // On Linux a screen reader hears a choice box's current item as its name and its label
    // through the buddy relation: the row's name says which row it chooses for.
    line.method->setAccessibleName(name + QStringLiteral(" baseline"));
    line.left_from->setAccessibleName(name + QStringLiteral(" left background from"));
    line.left_to->setAccessibleName(name + QStringLiteral(" left background to"));
    line.right_from->setAccessibleName(name + QStringLiteral(" right background from"));
    line.right_to->setAccessibleName(name + QStringLiteral(" right background to"));
}

void TBaselinesDialog::ShowKept() {
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        const Line& line = lines_[row];
        const BaselineTexts& kept = kept_[row];
        // An empty kept method has to be turned into "none" here: setCurrentText on a box that
        // cannot be edited ignores a text without a matching item, so the row would go on showing
        // its former choice.
        line.method->setCurrentText(kept.Method.empty() ? NoMethod
                                                        : QString::fromStdString(kept.Method));
        line.left_from->setText(QString::fromStdString(kept.LeftFromText));
        line.left_to->setText(QString::fromStdString(kept.LeftToText));
        line.right_from->setText(QString::fromStdString(kept.RightFromText));
        line.right_to->setText(QString::fromStdString(kept.RightToText));
    }
    smoothing_box_->setCurrentText(QString::fromStdString(kept_smoothing_.Method));
    half_width_edit_->setText(QString::fromStdString(kept_smoothing_.HalfWidthText));
    order_edit_->setText(QString::fromStdString(kept_smoothing_.OrderText));
    // Called directly because currentIndexChanged is not emitted when the index stays the same,
    // for example when "moving" was already shown and is also the kept smoothing.
    SmoothingChange(smoothing_box_);
}

// A row beyond the end of `names` gets an empty name from value() instead of failing.
void TBaselinesDialog::Edit(const QStringList& names) {
    for (std::size_t row = 0; row < lines_.size(); ++row)
        Name(lines_[row], names.value(static_cast<qsizetype>(row)));
    ShowKept();
    lines_.front().method->setFocus();
    ShowModal();
}

void TBaselinesDialog::OKClick(QObject*) {
    for (std::size_t row = 0; row < lines_.size(); ++row) {
        const Line& line = lines_[row];
        const QString method = line.method->currentText();
        // The reverse of the mapping in ShowKept: "none" is stored as an empty string, so callers
        // of Kept() never meet the word as a row's method.
        kept_[row] = {method == NoMethod ? std::string() : method.toStdString(),
                      Text(line.left_from), Text(line.left_to), Text(line.right_from),
                      Text(line.right_to)};
    }
    // Unlike a row's method, the smoothing is stored by its item text, "none" included. The
    // half-width and order are stored even while their boxes are disabled.
    kept_smoothing_ = {smoothing_box_->currentText().toStdString(), Text(half_width_edit_),
                       Text(order_edit_)};
    CloseForm();
}

// The boxes still hold the abandoned edits after this; ShowKept overwrites them at the next
// opening.
void TBaselinesDialog::CancelClick(QObject*) {
    CloseForm();
}

// The half-width and order belong to a Savitzky-Golay smoothing alone; they keep their texts
// while disabled, so that choosing it again brings them back.
void TBaselinesDialog::SmoothingChange(QObject*) {
    const bool savitzky_golay = smoothing_box_->currentText() == SavitzkyGolay;
    half_width_edit_->setEnabled(savitzky_golay);
    order_edit_->setEnabled(savitzky_golay);
    half_width_label_->setEnabled(savitzky_golay);
    order_label_->setEnabled(savitzky_golay);
}

}  // namespace kelmarin
