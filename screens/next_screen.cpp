// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/next_screen.h"

#include <QMessageBox>
#include <QStyle>

#include "engine/number_text.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

constexpr int MaxReplicateText = 20;
constexpr int MovingAverage = 1;
constexpr int NoSmoothing = 0;

int ReadInteger(const QLineEdit* edit) {
    return StrToInt(edit->text().toStdString());
}

void ReadDecimal(const QLineEdit* edit) {
    StrToFloat(edit->text().toStdString(), UserDecimalSeparator());
}

QLineEdit* PlaceEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                     const QString& accessible) {
    auto* edit = Place<QLineEdit>(parent, name, geometry, accessible);
    edit->setText(text);
    return edit;
}

QCheckBox* PlaceCheckBox(QWidget* parent, const char* name, const QString& caption,
                         const QRect& geometry, const QString& accessible) {
    auto* box = Place<QCheckBox>(parent, name, geometry, accessible);
    box->setText(caption);
    return box;
}

}  // namespace

TAnalysisInput::TAnalysisInput(Forms& forms) : forms_(forms) {
    setObjectName(QStringLiteral("AnalysisInput"));
    setWindowTitle(QStringLiteral("Analysis Input"));
    resize(473, 402);
    SetType(this, SansSerif(11), Qt::black);
    CreateUpperGroup();
    CreatePeakTable();
    CreateButtons();
    SetTabOrder();

    Bind(Next, &QPushButton::clicked, this, &TAnalysisInput::NextClick);
    Bind(Back, &QPushButton::clicked, this, &TAnalysisInput::BackClick);
    Bind(this, &Form::OnShow, this, &TAnalysisInput::FormShow);
    Bind(Edit1, &QLineEdit::textChanged, this, &TAnalysisInput::Edit1Change);
    Bind(Edit14, &QLineEdit::textChanged, this, &TAnalysisInput::Edit14Change);
    Bind(ComboBox1, &QComboBox::currentTextChanged, this, &TAnalysisInput::ComboBox1Change);
}

void TAnalysisInput::CreateUpperGroup() {
    Panel1 = Place<QFrame>(this, "Panel1", {8, 8, 457, 112});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = PlaceLabel(Panel1, "Label1", QStringLiteral("Individual scan smoothing: "),
                        {8, 12, 160, 16});
    ComboBox1 = Place<QComboBox>(Panel1, "ComboBox1", {170, 8, 110, 22},
                                 QStringLiteral("Individual scan smoothing"));
    ComboBox1->setEditable(true);
    // A text typed into the box stays there; the list holds the two choices only.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("none"), QStringLiteral("moving average")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    Label2 = PlaceLabel(Panel1, "Label2", QStringLiteral("Plus or minus: "), {288, 12, 84, 16});
    Edit13 = PlaceEdit(Panel1, "Edit13", QStringLiteral("9"), {372, 8, 36, 22},
                       QStringLiteral("Plus or minus points"));
    Label9 = PlaceLabel(Panel1, "Label9", QStringLiteral("points."), {412, 12, 42, 16});
    Label3 = PlaceLabel(Panel1, "Label3",
                        QStringLiteral("Number of replicate scans per sample (max. 20): "),
                        {8, 46, 290, 16});
    Edit1 = PlaceEdit(Panel1, "Edit1", QStringLiteral("3"), {300, 42, 50, 22},
                      QStringLiteral("Number of replicate scans per sample (max. 20)"));
    Label4 = PlaceLabel(Panel1, "Label4", QStringLiteral("Omit first x scan(s) of replicates: x="),
                        {8, 80, 290, 16});
    // Deliberate: the box starts as " 1", with its blank, which Next shows as it stands
    // (settings_screen_test "straight after start-up" pins it).
    Edit14 = PlaceEdit(Panel1, "Edit14", QStringLiteral(" 1"), {300, 76, 50, 22},
                       QStringLiteral("Omit first x scan(s) of replicates"));
    Label1->setBuddy(ComboBox1);
    Label2->setBuddy(Edit13);
    Label3->setBuddy(Edit1);
    Label4->setBuddy(Edit14);
}

void TAnalysisInput::CreatePeakTable() {
    Panel2 = Place<QFrame>(this, "Panel2", {8, 128, 457, 222});
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label6 = PlaceLabel(Panel2, "Label6", QStringLiteral("Peak Definitions:"), {8, 6, 200, 18});
    Panel3 = Place<QFrame>(Panel2, "Panel3", {8, 28, 441, 186});
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label7 = PlaceLabel(Panel3, "Label7", QStringLiteral("Vi: "), {200, 6, 80, 16});
    Label8 = PlaceLabel(Panel3, "Label8", QStringLiteral("Vf:"), {310, 6, 80, 16});

    const auto row = [](int index) { return 28 + 30 * index; };
    CheckBox7 = PlaceCheckBox(Panel3, "CheckBox7", QStringLiteral("Oxygen"), {8, row(0), 180, 22},
                              QStringLiteral("Oxygen"));
    CheckBox8 = PlaceCheckBox(Panel3, "CheckBox8", QStringLiteral("Hydrogen peroxide"),
                              {8, row(1), 180, 22}, QStringLiteral("Hydrogen peroxide"));
    CheckBox9 = PlaceCheckBox(Panel3, "CheckBox9", QStringLiteral("HS-"), {8, row(2), 180, 22},
                              QStringLiteral("HS-"));
    CheckBox10 = PlaceCheckBox(Panel3, "CheckBox10", QStringLiteral("FeS"), {8, row(3), 180, 22},
                               QStringLiteral("FeS"));
    CheckBox11 = PlaceCheckBox(Panel3, "CheckBox11", QString(), {8, row(4), 20, 22},
                               QStringLiteral("Other peak"));
    Edit10 = PlaceEdit(Panel3, "Edit10", QStringLiteral("other"), {30, row(4), 150, 22},
                       QStringLiteral("Other peak name"));
    CheckBox7->setChecked(true);

    const QString vi = QStringLiteral(" Vi");
    const QString vf = QStringLiteral(" Vf");
    Edit2 = PlaceEdit(Panel3, "Edit2", QStringLiteral("0.17"), {200, row(0), 90, 22},
                      QStringLiteral("Oxygen") + vi);
    Edit3 = PlaceEdit(Panel3, "Edit3", QStringLiteral("0.66"), {310, row(0), 90, 22},
                      QStringLiteral("Oxygen") + vf);
    Edit4 = PlaceEdit(Panel3, "Edit4", {}, {200, row(1), 90, 22},
                      QStringLiteral("Hydrogen peroxide") + vi);
    Edit5 = PlaceEdit(Panel3, "Edit5", {}, {310, row(1), 90, 22},
                      QStringLiteral("Hydrogen peroxide") + vf);
    Edit6 = PlaceEdit(Panel3, "Edit6", {}, {200, row(2), 90, 22}, QStringLiteral("HS-") + vi);
    Edit7 = PlaceEdit(Panel3, "Edit7", {}, {310, row(2), 90, 22}, QStringLiteral("HS-") + vf);
    Edit8 = PlaceEdit(Panel3, "Edit8", {}, {200, row(3), 90, 22}, QStringLiteral("FeS") + vi);
    Edit9 = PlaceEdit(Panel3, "Edit9", {}, {310, row(3), 90, 22}, QStringLiteral("FeS") + vf);
    Edit11 =
        PlaceEdit(Panel3, "Edit11", {}, {200, row(4), 90, 22}, QStringLiteral("Other peak") + vi);
    Edit12 =
        PlaceEdit(Panel3, "Edit12", {}, {310, row(4), 90, 22}, QStringLiteral("Other peak") + vf);
}

void TAnalysisInput::CreateButtons() {
    Back = PlaceButton(this, "Back", QStringLiteral("Back"), {280, 362, 88, 30});
    Next = PlaceButton(this, "Next", QStringLiteral("OK"), {376, 362, 88, 30});
    Next->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Back->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    SetDefaultButton(Next);
    SetCancelButton(Back);
}

void TAnalysisInput::SetTabOrder() {
    SetTabChain({ComboBox1,  Edit1,  Edit13, Edit14, CheckBox7, CheckBox8, CheckBox9, CheckBox10,
                 Edit2,      Edit3,  Edit4,  Edit5,  Edit6,     Edit7,     Edit8,     Edit9,
                 CheckBox11, Edit10, Edit11, Edit12, Next,      Back});
}

int TAnalysisInput::SelectedSmoothing() const {
    return ComboBox1->findText(ComboBox1->currentText());
}

// Checks the numbers in the order half-width, replicates, Vi, Vf; the first that does not
// convert ends the handler with nothing changed.
void TAnalysisInput::NextClick(QObject*) {
    const qint64 half_width = SelectedSmoothing() == MovingAverage ? ReadInteger(Edit13) : 1;
    ReadInteger(Edit1);
    if (CheckBox7->isChecked()) {
        ReadDecimal(Edit2);
        ReadDecimal(Edit3);
    }
    TReviewScreen& review = *forms_.ReviewScreen;
    review.ShowChoices(Edit1->text(), Edit14->text(), QString::number(2 * half_width + 1),
                       forms_.FileScreen->ChosenNames());
    review.Show();
}

AnalysisSettings TAnalysisInput::ChosenSettings() const {
    AnalysisSettings settings;
    settings.ReplicatesText = Edit1->text().toStdString();
    settings.OmitText = Edit14->text().toStdString();
    settings.SmoothingText = Edit13->text().toStdString();
    settings.OxygenChecked = CheckBox7->isChecked();
    settings.ViText = Edit2->text().toStdString();
    settings.VfText = Edit3->text().toStdString();
    return settings;
}

void TAnalysisInput::BackClick(QObject*) {
    CloseForm();
}

void TAnalysisInput::FormShow(QObject*) {
    forms_.FileScreen->SetMinimizedState();
}

void TAnalysisInput::Edit1Change(QObject*) {
    // Setting the text runs this handler again, which then finds 20 and stops.
    if (ReadInteger(Edit1) > MaxReplicateText) Edit1->setText(QStringLiteral("20"));
}

void TAnalysisInput::Edit14Change(QObject*) {
    const int omit = ReadInteger(Edit14);
    const int replicates = ReadInteger(Edit1);
    if (omit >= replicates && Edit14->text() != QLatin1String("0")) {
        QMessageBox box(
            QMessageBox::NoIcon, QStringLiteral("Error"),
            QStringLiteral("Number of scans to ignore MUST be less than the number of replicates."),
            QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("OmitWarning"));
        box.exec();
    }
}

void TAnalysisInput::ComboBox1Change(QObject*) {
    if (SelectedSmoothing() == NoSmoothing) Edit13->setText(QStringLiteral("0"));
}

}  // namespace kelmarin
