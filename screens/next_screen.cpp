// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/next_screen.h"

#include <QMessageBox>
#include <QStyle>

#include "engine/number_text.h"
#include "engine/run_settings.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

// Lets the user set how a run smooths, groups and measures scans, and hands those choices on. The
// constructor builds the controls with their starting texts and only then connects the handlers,
// which correct or question the smoothing, replicate and omit entries as they change.
// ChosenSettings gathers the texts as they stand, joined with what the calibration and baseline
// dialogs keep; NextClick converts that snapshot before it emits NextAsked. The peak rows share
// one index across the table, RowNames and both dialogs: 0 is oxygen, 1 to 3 the other named peaks
// and 4 the row the user names.
constexpr int MaxReplicateText = 20;
constexpr int MovingAverage = 1;
constexpr int NoSmoothing = 0;

// Reads the text as it stands at the call, so a change handler sees the new text, half-typed
// entries included.
int ReadInteger(const QLineEdit* edit) {
    return StrToInt(edit->text().toStdString());
}

// The text is set here, before the constructor binds any handler, so a starting value never runs a
// change handler.
QLineEdit* PlaceEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                     const QString& accessible) {
    auto* edit = Place<QLineEdit>(parent, name, geometry, accessible);
    edit->setText(text);
    return edit;
}

// The caption and the accessible name are separate because the free row's box has no caption: its
// name stands in the edit beside it, and assistive tools still need something to announce.
QCheckBox* PlaceCheckBox(QWidget* parent, const char* name, const QString& caption,
                         const QRect& geometry, const QString& accessible) {
    auto* box = Place<QCheckBox>(parent, name, geometry, accessible);
    box->setText(caption);
    return box;
}

}  // namespace

// Both dialogs are created with the form and held as long as it lives, because ChosenSettings
// reads what they keep even when the user has opened neither.
TAnalysisInput::TAnalysisInput()
    : calibrations_(std::make_unique<TCalibrationDialog>()),
      baselines_(std::make_unique<TBaselinesDialog>()) {
    setObjectName(QStringLiteral("AnalysisInput"));
    setWindowTitle(QStringLiteral("Analysis Input"));
    resize(473, 402);
    SetType(this, SansSerif(11), Qt::black);
    CreateUpperGroup();
    CreatePeakTable();
    CreateButtons();
    SetTabOrder();

    // Bound last: Edit14Change reads the replicates box as well as its own, and ComboBox1Change
    // writes the half-width box, so all the controls must exist before any of these handlers can
    // run.
    Bind(next_button_, &QPushButton::clicked, this, &TAnalysisInput::NextClick);
    Bind(back_button_, &QPushButton::clicked, this, &TAnalysisInput::BackClick);
    Bind(replicates_edit_, &QLineEdit::textChanged, this, &TAnalysisInput::Edit1Change);
    Bind(omit_edit_, &QLineEdit::textChanged, this, &TAnalysisInput::Edit14Change);
    Bind(smoothing_box_, &QComboBox::currentTextChanged, this, &TAnalysisInput::ComboBox1Change);
    Bind(calibration_button_, &QPushButton::clicked, this, &TAnalysisInput::CalibrationClick);
    Bind(baselines_button_, &QPushButton::clicked, this, &TAnalysisInput::BaselinesClick);
}

void TAnalysisInput::CreateUpperGroup() {
    counts_panel_ = Place<QFrame>(this, "Panel1", {8, 8, 457, 112});
    counts_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    smoothing_label_ = PlaceLabel(counts_panel_, "Label1",
                                  QStringLiteral("Individual scan smoothing: "), {8, 12, 160, 16});
    smoothing_box_ = Place<QComboBox>(counts_panel_, "ComboBox1", {170, 8, 110, 22},
                                      QStringLiteral("Individual scan smoothing"));
    smoothing_box_->setEditable(true);
    // A text typed into the box stays there; the list holds the two choices only.
    smoothing_box_->setInsertPolicy(QComboBox::NoInsert);
    // The order matters: SelectedSmoothing returns the position in this list, and NoSmoothing (0)
    // and MovingAverage (1) are compared with it. A new entry goes after these two, or the
    // constants change with it.
    smoothing_box_->addItems({QStringLiteral("none"), QStringLiteral("moving average")});
    // Adding items to an empty combo box makes the first one current, which would show "none".
    // Clearing the index and the text starts the box with no choice made.
    smoothing_box_->setCurrentIndex(-1);
    smoothing_box_->setEditText(QString());
    half_width_label_ =
        PlaceLabel(counts_panel_, "Label2", QStringLiteral("Plus or minus: "), {288, 12, 84, 16});
    half_width_edit_ = PlaceEdit(counts_panel_, "Edit13", QStringLiteral("9"), {372, 8, 36, 22},
                                 QStringLiteral("Plus or minus points"));
    points_label_ =
        PlaceLabel(counts_panel_, "Label9", QStringLiteral("points."), {412, 12, 42, 16});
    replicates_label_ = PlaceLabel(
        counts_panel_, "Label3", QStringLiteral("Number of replicate scans per sample (max. 20): "),
        {8, 46, 290, 16});
    replicates_edit_ = PlaceEdit(counts_panel_, "Edit1", QStringLiteral("3"), {300, 42, 50, 22},
                                 QStringLiteral("Number of replicate scans per sample (max. 20)"));
    omit_label_ =
        PlaceLabel(counts_panel_, "Label4",
                   QStringLiteral("Omit first x scan(s) of replicates: x="), {8, 80, 290, 16});
    // Deliberate: the box starts as " 1", with its blank, which Next shows as it stands
    // (settings_screen_test "straight after start-up" pins it).
    omit_edit_ = PlaceEdit(counts_panel_, "Edit14", QStringLiteral(" 1"), {300, 76, 50, 22},
                           QStringLiteral("Omit first x scan(s) of replicates"));
    smoothing_label_->setBuddy(smoothing_box_);
    half_width_label_->setBuddy(half_width_edit_);
    replicates_label_->setBuddy(replicates_edit_);
    omit_label_->setBuddy(omit_edit_);
}

void TAnalysisInput::CreatePeakTable() {
    peaks_panel_ = Place<QFrame>(this, "Panel2", {8, 128, 457, 222});
    peaks_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    peaks_heading_ =
        PlaceLabel(peaks_panel_, "Label6", QStringLiteral("Peak Definitions:"), {8, 6, 200, 18});
    peak_table_ = Place<QFrame>(peaks_panel_, "Panel3", {8, 28, 441, 186});
    peak_table_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    vi_heading_ = PlaceLabel(peak_table_, "Label7", QStringLiteral("Vi: "), {200, 6, 80, 16});
    vf_heading_ = PlaceLabel(peak_table_, "Label8", QStringLiteral("Vf:"), {310, 6, 80, 16});

    // Rows are 30 apart and the controls 22 high, which leaves a gap of 8. Row 4 starts at 28 + 30
    // * 4 = 148 and ends at 170, inside the table's height of 186; a sixth row would start at 178
    // and not fit.
    const auto row = [](int index) { return 28 + 30 * index; };
    oxygen_check_ = PlaceCheckBox(peak_table_, "CheckBox7", QStringLiteral("Oxygen"),
                                  {8, row(0), 180, 22}, QStringLiteral("Oxygen"));
    peroxide_check_ = PlaceCheckBox(peak_table_, "CheckBox8", QStringLiteral("Hydrogen peroxide"),
                                    {8, row(1), 180, 22}, QStringLiteral("Hydrogen peroxide"));
    sulfide_check_ = PlaceCheckBox(peak_table_, "CheckBox9", QStringLiteral("HS-"),
                                   {8, row(2), 180, 22}, QStringLiteral("HS-"));
    iron_sulfide_check_ = PlaceCheckBox(peak_table_, "CheckBox10", QStringLiteral("FeS"),
                                        {8, row(3), 180, 22}, QStringLiteral("FeS"));
    other_check_ = PlaceCheckBox(peak_table_, "CheckBox11", QString(), {8, row(4), 20, 22},
                                 QStringLiteral("Other peak"));
    other_name_edit_ = PlaceEdit(peak_table_, "Edit10", QStringLiteral("other"),
                                 {30, row(4), 150, 22}, QStringLiteral("Other peak name"));
    // Oxygen is the one row ticked at the start, and the one whose Vi and Vf start filled in; the
    // other rows start with empty limits.
    oxygen_check_->setChecked(true);

    const QString vi = QStringLiteral(" Vi");
    const QString vf = QStringLiteral(" Vf");
    vi_edit_ = PlaceEdit(peak_table_, "Edit2", QStringLiteral("0.17"), {200, row(0), 90, 22},
                         QStringLiteral("Oxygen") + vi);
    vf_edit_ = PlaceEdit(peak_table_, "Edit3", QStringLiteral("0.66"), {310, row(0), 90, 22},
                         QStringLiteral("Oxygen") + vf);
    peroxide_vi_edit_ = PlaceEdit(peak_table_, "Edit4", {}, {200, row(1), 90, 22},
                                  QStringLiteral("Hydrogen peroxide") + vi);
    peroxide_vf_edit_ = PlaceEdit(peak_table_, "Edit5", {}, {310, row(1), 90, 22},
                                  QStringLiteral("Hydrogen peroxide") + vf);
    sulfide_vi_edit_ =
        PlaceEdit(peak_table_, "Edit6", {}, {200, row(2), 90, 22}, QStringLiteral("HS-") + vi);
    sulfide_vf_edit_ =
        PlaceEdit(peak_table_, "Edit7", {}, {310, row(2), 90, 22}, QStringLiteral("HS-") + vf);
    iron_sulfide_vi_edit_ =
        PlaceEdit(peak_table_, "Edit8", {}, {200, row(3), 90, 22}, QStringLiteral("FeS") + vi);
    iron_sulfide_vf_edit_ =
        PlaceEdit(peak_table_, "Edit9", {}, {310, row(3), 90, 22}, QStringLiteral("FeS") + vf);
    other_vi_edit_ = PlaceEdit(peak_table_, "Edit11", {}, {200, row(4), 90, 22},
                               QStringLiteral("Other peak") + vi);
    other_vf_edit_ = PlaceEdit(peak_table_, "Edit12", {}, {310, row(4), 90, 22},
                               QStringLiteral("Other peak") + vf);
}

void TAnalysisInput::CreateButtons() {
    back_button_ = PlaceButton(this, "Back", QStringLiteral("Back"), {280, 362, 88, 30});
    next_button_ = PlaceButton(this, "Next", QStringLiteral("OK"), {376, 362, 88, 30});
    next_button_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    back_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(next_button_);
    SetCancelButton(back_button_);
    // In the free space left of Back: the table has no room beside it.
    calibration_button_ =
        PlaceButton(this, "CalibrationButton", QStringLiteral("Calibration..."), {8, 362, 110, 30});
    calibration_button_->setAccessibleName(QStringLiteral("Calibration of the peaks"));
    calibration_button_->setToolTip(QStringLiteral(
        "Slopes and zero currents that turn the peaks' heights into concentrations"));
    baselines_button_ =
        PlaceButton(this, "BaselinesButton", QStringLiteral("Baselines..."), {126, 362, 110, 30});
    baselines_button_->setAccessibleName(QStringLiteral("Baselines of the peaks"));
    baselines_button_->setToolTip(
        QStringLiteral("Baselines under the peaks, their background windows and smoothing"));
}

void TAnalysisInput::SetTabOrder() {
    // The chain is not the order on the screen: the four named check boxes come first, then their
    // Vi and Vf pairs row by row, while the free row's box, name and limits follow one another.
    SetTabChain({smoothing_box_,   replicates_edit_, half_width_edit_,      omit_edit_,
                 oxygen_check_,    peroxide_check_,  sulfide_check_,        iron_sulfide_check_,
                 vi_edit_,         vf_edit_,         peroxide_vi_edit_,     peroxide_vf_edit_,
                 sulfide_vi_edit_, sulfide_vf_edit_, iron_sulfide_vi_edit_, iron_sulfide_vf_edit_,
                 other_check_,     other_name_edit_, other_vi_edit_,        other_vf_edit_,
                 next_button_,     back_button_});
    // Calibration... and Baselines... come last, so that the described order from Edit12 to Next
    // and Back stands.
    SetTabChain({back_button_, calibration_button_, baselines_button_});
}

// Looks the shown text up in the list instead of asking for the current index, so a typed text
// counts as a choice only when it matches an entry. The result is -1 for an empty box or any other
// text, which equals neither smoothing constant.
int TAnalysisInput::SelectedSmoothing() const {
    return smoothing_box_->findText(smoothing_box_->currentText());
}

// Checks the numbers in the order half-width, replicates, Vi, Vf; the first that does not
// convert ends the handler with nothing changed.
void TAnalysisInput::NextClick(QObject*) {
    // One snapshot serves all the checks below, and the conversion uses the user's decimal
    // separator.
    const RunSettings settings = ConvertRunSettings(ChosenSettings(), UserDecimalSeparator());
    // The half-width is converted only for a moving average; with any other choice its text cannot
    // stop Next here.
    const qint64 half_width =
        SelectedSmoothing() == MovingAverage ? settings.SmoothingNumber.Value() : 1;
    // The values are dropped on purpose: Value() is called so that a text that does not convert
    // ends the handler here. Vi and Vf count only while oxygen is ticked, and the other rows'
    // limits are not checked at this point.
    settings.Replicates.Value();
    if (settings.Scan.OxygenChecked) {
        settings.Scan.Vi.Value();
        settings.Scan.Vf.Value();
    }
    // Comes after every check, so listeners hear nothing of a refused entry. Replicates and omit
    // go as typed; the half-width becomes a number of points, the centre and as many on each side:
    // 9 gives 2 * 9 + 1 = 19.
    emit NextAsked(replicates_edit_->text(), omit_edit_->text(),
                   QString::number(2 * half_width + 1));
}

// Copies texts without converting them, so it can be called whatever the boxes hold. The combo
// box's choice is not among the settings; only the half-width text carries the smoothing.
AnalysisSettings TAnalysisInput::ChosenSettings() const {
    AnalysisSettings settings;
    settings.ReplicatesText = replicates_edit_->text().toStdString();
    settings.OmitText = omit_edit_->text().toStdString();
    settings.SmoothingText = half_width_edit_->text().toStdString();
    settings.OxygenChecked = oxygen_check_->isChecked();
    settings.ViText = vi_edit_->text().toStdString();
    settings.VfText = vf_edit_->text().toStdString();
    // The front entry of each dialog's list is row 0, oxygen; OtherPeaks takes entries 1 to 4.
    settings.OxygenCalibration = calibrations_->Kept().front();
    settings.OxygenBaseline = baselines_->Kept().front();
    settings.OtherPeaks = OtherPeaks();
    settings.PeakSmoothing = baselines_->KeptSmoothing();
    return settings;
}

// Every row goes, ticked or not, with its texts as they stand: the run decides what it can
// measure, and names what it cannot.
std::vector<PeakRowTexts> TAnalysisInput::OtherPeaks() const {
    const QStringList names = RowNames();
    // One index picks the name, the calibration and the baseline, so it must be the row's place in
    // RowNames and in both Kept() lists, each of which needs at least five entries.
    const auto row = [&](const QCheckBox* check, int index, const QLineEdit* vi,
                         const QLineEdit* vf) {
        const auto kept = static_cast<std::size_t>(index);
        return PeakRowTexts{check->isChecked(),          names.at(index).toStdString(),
                            vi->text().toStdString(),    vf->text().toStdString(),
                            calibrations_->Kept()[kept], baselines_->Kept()[kept]};
    };
    std::vector<PeakRowTexts> rows = {
        row(peroxide_check_, 1, peroxide_vi_edit_, peroxide_vf_edit_),
        row(sulfide_check_, 2, sulfide_vi_edit_, sulfide_vf_edit_),
        row(iron_sulfide_check_, 3, iron_sulfide_vi_edit_, iron_sulfide_vf_edit_),
        row(other_check_, 4, other_vi_edit_, other_vf_edit_)};
    // The free row's name goes as typed: the run trims it and refuses it when empty.
    rows.back().Name = other_name_edit_->text().toStdString();
    return rows;
}

// The order is the row index that the dialogs and OtherPeaks rely on. The free row's name is
// trimmed here, and a blank one becomes "Other peak", so each row has a name to show; OtherPeaks
// replaces that entry with the raw text.
QStringList TAnalysisInput::RowNames() const {
    const QString other = other_name_edit_->text().trimmed();
    return {oxygen_check_->text(), peroxide_check_->text(), sulfide_check_->text(),
            iron_sulfide_check_->text(), other.isEmpty() ? other_check_->accessibleName() : other};
}

// The names are read at each click, so a name just typed into the free row is the one handed to
// the dialog.
void TAnalysisInput::CalibrationClick(QObject*) {
    calibrations_->Edit(RowNames());
}

void TAnalysisInput::BaselinesClick(QObject*) {
    baselines_->Edit(RowNames());
}

// Closes without converting anything or emitting NextAsked, so an entry that does not convert
// cannot hold the user here.
void TAnalysisInput::BackClick(QObject*) {
    CloseForm();
}

// Only the upper limit is enforced: 25 becomes 20, while 20 and anything below stay as typed.
void TAnalysisInput::Edit1Change(QObject*) {
    // Setting the text runs this handler again, which then finds 20 and stops.
    if (ReadInteger(replicates_edit_) > MaxReplicateText)
        replicates_edit_->setText(QStringLiteral("20"));
}

// Warns but leaves the text as it is. With 3 replicates, omitting 2 passes and omitting 3 brings
// up the message. The exact text "0" is exempt, so omitting nothing raises no warning even when
// the replicates are 0.
void TAnalysisInput::Edit14Change(QObject*) {
    const int omit = ReadInteger(omit_edit_);
    const int replicates = ReadInteger(replicates_edit_);
    if (omit >= replicates && omit_edit_->text() != QLatin1String("0")) {
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("Error"),
            QStringLiteral("Number of scans to ignore MUST be less than the number of replicates."),
            QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("OmitWarning"));
        // Blocks until the message is dismissed, so the box can live on the stack.
        box.exec();
    }
}

// Writing "0" is how "none" reaches the settings, since ChosenSettings passes on the half-width
// text and not the choice. Going back to the moving average does not restore the earlier
// half-width; the 0 stays until the user types another.
void TAnalysisInput::ComboBox1Change(QObject*) {
    if (SelectedSmoothing() == NoSmoothing) half_width_edit_->setText(QStringLiteral("0"));
}

}  // namespace kelmarin
