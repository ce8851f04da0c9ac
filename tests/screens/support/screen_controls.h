// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A finder for every control of every window, by its object name, so that the suites reach the
// controls by the names each window's header lists.

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "framework/directory_list_box.h"
#include "framework/drive_combo_box.h"
#include "framework/drop_list_box.h"
#include "framework/file_list_box.h"
#include "framework/filter_combo_box.h"
#include "screens/baselines_dialog.h"
#include "screens/calibration_dialog.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "screens/results_window.h"
#include "screens/scan_file_panel.h"

// The windows' controls as the suites reach them: by the object name each keeps, the program's
// own name, as assistive tools and a user's script would. A function per control, named after
// it and taking its window, so that a case reads as the program's description does
// (`Button1(files)->click()`), and a name that two windows share picks the right one by the
// window's type.
namespace kelmarin::test_support {

// The child of `window` named `name`, of type W; a control that is missing or of another type
// ends the suite, naming it.
template <class W>
W* Control(const QWidget& window, const char* name) {
    // The search goes through all levels below the window, so a control inside a panel is found as
    // well. The name must match in full, and the type may be W or a class derived from it.
    W* control = window.findChild<W*>(QString::fromLatin1(name));
    if (control == nullptr) {
        // qFatal aborts the whole process, so no later case runs, and callers can use the result
        // without a null check.
        qFatal("%s has no %s of the expected type", qPrintable(window.objectName()), name);
    }
    // The pointer is only borrowed and dies with the control. Nothing is cached: each call
    // searches again, so call the accessor anew after a window has been rebuilt.
    return control;
}

}  // namespace kelmarin::test_support

// Beside the windows' classes, so that a case finds them by the window it passes.
namespace kelmarin {

// TFileScreen
inline QFrame* Panel1(const TFileScreen& window) {
    // Several windows have a Panel1. The overload is picked at compile time from the argument's
    // declared type, so a plain QWidget reference fits none of them.
    return test_support::Control<QFrame>(window, "Panel1");
}
// Asks for the framework's own class, so that a case can call its members without a cast. Qt tells
// the class from its base by its meta-object, so such a class needs its own Q_OBJECT.
inline FileListBox* FileListBox1(const TFileScreen& window) {
    return test_support::Control<FileListBox>(window, "FileListBox1");
}
inline DirectoryListBox* DirectoryListBox1(const TFileScreen& window) {
    return test_support::Control<DirectoryListBox>(window, "DirectoryListBox1");
}
inline DriveComboBox* DriveComboBox1(const TFileScreen& window) {
    return test_support::Control<DriveComboBox>(window, "DriveComboBox1");
}
inline FilterComboBox* FilterComboBox1(const TFileScreen& window) {
    return test_support::Control<FilterComboBox>(window, "FilterComboBox1");
}
// The whole name is compared, so "Label1" does not pick up Label10 or Label11 of the same window.
inline QLabel* Label1(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label1");
}
inline QPushButton* FileScreenExit(const TFileScreen& window) {
    return test_support::Control<QPushButton>(window, "FileScreenExit");
}
// A DropListBox here, but a QListWidget on the review screen, so a helper written for one window's
// ListBox1 may not compile for the other's.
inline DropListBox* ListBox1(const TFileScreen& window) {
    return test_support::Control<DropListBox>(window, "ListBox1");
}
inline QLabel* Label2(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label2");
}
inline QLabel* Label3(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label3");
}
// Object names are compared with regard to case, so the capitals matter. ClearLAST is a separate
// button on the same window, one letter away.
inline QPushButton* ClearLIST(const TFileScreen& window) {
    return test_support::Control<QPushButton>(window, "ClearLIST");
}
// A line edit, so the value comes back as text; compare it with a string or convert it first.
inline QLineEdit* Counter(const TFileScreen& window) {
    return test_support::Control<QLineEdit>(window, "Counter");
}
inline QLabel* Label4(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label4");
}
inline QLabel* Label5(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label5");
}
inline QLabel* Label6(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label6");
}
// The numbers jump from 6 to 8 here, so do not build label names in a loop over consecutive
// numbers.
inline QLabel* Label8(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label8");
}
inline QLabel* Label9(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label9");
}
// click() does nothing on a disabled button, so a case that expects an effect may first need to
// check isEnabled().
inline QPushButton* Start(const TFileScreen& window) {
    return test_support::Control<QPushButton>(window, "Start");
}
inline QPushButton* ClearLAST(const TFileScreen& window) {
    return test_support::Control<QPushButton>(window, "ClearLAST");
}
inline QLabel* Label10(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label10");
}
inline QLabel* Label11(const TFileScreen& window) {
    return test_support::Control<QLabel>(window, "Label11");
}
inline QPushButton* Button1(const TFileScreen& window) {
    return test_support::Control<QPushButton>(window, "Button1");
}

// TAnalysisInput
inline QFrame* Panel1(const TAnalysisInput& window) {
    // The type check is loose for a QFrame: QLabel and the item and text views derive from it too,
    // so any of those under this name would also pass.
    return test_support::Control<QFrame>(window, "Panel1");
}
inline QFrame* Panel2(const TAnalysisInput& window) {
    return test_support::Control<QFrame>(window, "Panel2");
}
inline QLabel* Label1(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label1");
}
// Setting the index from a test emits currentIndexChanged but not activated, which Qt keeps for a
// choice made by the user.
inline QComboBox* ComboBox1(const TAnalysisInput& window) {
    return test_support::Control<QComboBox>(window, "ComboBox1");
}
inline QLabel* Label2(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label2");
}
inline QLabel* Label3(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label3");
}
// setText() emits textChanged but not textEdited. A case that needs the signals of real typing
// should send key events instead.
inline QLineEdit* Edit1(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit1");
}
inline QLabel* Label4(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label4");
}
inline QFrame* Panel3(const TAnalysisInput& window) {
    return test_support::Control<QFrame>(window, "Panel3");
}
inline QLabel* Label6(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label6");
}
// click() emits clicked as well as toggled, while setChecked() emits toggled alone and only when
// the state changes. Which one a case uses decides which handlers run.
inline QCheckBox* CheckBox7(const TAnalysisInput& window) {
    return test_support::Control<QCheckBox>(window, "CheckBox7");
}
inline QCheckBox* CheckBox8(const TAnalysisInput& window) {
    return test_support::Control<QCheckBox>(window, "CheckBox8");
}
inline QCheckBox* CheckBox9(const TAnalysisInput& window) {
    return test_support::Control<QCheckBox>(window, "CheckBox9");
}
inline QCheckBox* CheckBox10(const TAnalysisInput& window) {
    return test_support::Control<QCheckBox>(window, "CheckBox10");
}
inline QLabel* Label7(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label7");
}
inline QLineEdit* Edit2(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit2");
}
inline QLabel* Label8(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label8");
}
inline QLineEdit* Edit3(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit3");
}
inline QLineEdit* Edit4(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit4");
}
inline QLineEdit* Edit5(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit5");
}
inline QLineEdit* Edit6(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit6");
}
inline QLineEdit* Edit7(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit7");
}
inline QLineEdit* Edit8(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit8");
}
inline QLineEdit* Edit9(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit9");
}
inline QCheckBox* CheckBox11(const TAnalysisInput& window) {
    return test_support::Control<QCheckBox>(window, "CheckBox11");
}
inline QLineEdit* Edit10(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit10");
}
inline QLineEdit* Edit11(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit11");
}
inline QLineEdit* Edit12(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit12");
}
inline QPushButton* Next(const TAnalysisInput& window) {
    return test_support::Control<QPushButton>(window, "Next");
}
inline QPushButton* Back(const TAnalysisInput& window) {
    return test_support::Control<QPushButton>(window, "Back");
}
inline QLineEdit* Edit13(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit13");
}
inline QLabel* Label9(const TAnalysisInput& window) {
    return test_support::Control<QLabel>(window, "Label9");
}
inline QLineEdit* Edit14(const TAnalysisInput& window) {
    return test_support::Control<QLineEdit>(window, "Edit14");
}
// If the handler opens a modal dialog, click() returns only once that dialog closes, so a
// ModalWatch must already be alive before the click.
inline QPushButton* CalibrationButton(const TAnalysisInput& window) {
    return test_support::Control<QPushButton>(window, "CalibrationButton");
}
inline QPushButton* BaselinesButton(const TAnalysisInput& window) {
    return test_support::Control<QPushButton>(window, "BaselinesButton");
}

// TCalibrationDialog: `row` counts the peak table's rows from 1 (oxygen) to 5 (the free row).
inline QLabel* RowName(const TCalibrationDialog& window, int row) {
    // Row 3 asks for "RowName3". The temporary byte array lives until the end of the full
    // expression, so the pointer from constData() stays valid throughout the call; storing it in a
    // variable first would leave it dangling.
    return test_support::Control<QLabel>(window, ("RowName" + QByteArray::number(row)).constData());
}
// A row for which the dialog has no control ends the suite inside Control instead of returning
// null, so a loop cannot probe for the last row.
inline QLineEdit* Slope(const TCalibrationDialog& window, int row) {
    return test_support::Control<QLineEdit>(window,
                                            ("Slope" + QByteArray::number(row)).constData());
}
// Rows start at 1, so a loop over a 0-based index has to pass index + 1: index 0 reads "Zero1".
inline QLineEdit* Zero(const TCalibrationDialog& window, int row) {
    return test_support::Control<QLineEdit>(window, ("Zero" + QByteArray::number(row)).constData());
}
inline QPushButton* CalibrationOK(const TCalibrationDialog& window) {
    return test_support::Control<QPushButton>(window, "CalibrationOK");
}
inline QPushButton* CalibrationCancel(const TCalibrationDialog& window) {
    return test_support::Control<QPushButton>(window, "CalibrationCancel");
}

// TBaselinesDialog: `row` counts the peak table's rows from 1 (oxygen) to 5 (the free row).
inline QLabel* RowName(const TBaselinesDialog& window, int row) {
    // The calibration dialog uses the same object names for its rows. The search starts at the
    // window passed in, so the two dialogs do not get mixed up when both exist.
    return test_support::Control<QLabel>(window, ("RowName" + QByteArray::number(row)).constData());
}
// One combo box for each row, so a change to row 2 goes through "BaselineMethod2" and has to be
// repeated for any other row.
inline QComboBox* BaselineMethod(const TBaselinesDialog& window, int row) {
    return test_support::Control<QComboBox>(
        window, ("BaselineMethod" + QByteArray::number(row)).constData());
}
// The four range fields of a peak share its row number: row 2 has LeftFrom2, LeftTo2, RightFrom2
// and RightTo2.
inline QLineEdit* LeftFrom(const TBaselinesDialog& window, int row) {
    return test_support::Control<QLineEdit>(window,
                                            ("LeftFrom" + QByteArray::number(row)).constData());
}
inline QLineEdit* LeftTo(const TBaselinesDialog& window, int row) {
    return test_support::Control<QLineEdit>(window,
                                            ("LeftTo" + QByteArray::number(row)).constData());
}
inline QLineEdit* RightFrom(const TBaselinesDialog& window, int row) {
    return test_support::Control<QLineEdit>(window,
                                            ("RightFrom" + QByteArray::number(row)).constData());
}
inline QLineEdit* RightTo(const TBaselinesDialog& window, int row) {
    return test_support::Control<QLineEdit>(window,
                                            ("RightTo" + QByteArray::number(row)).constData());
}
// Takes no row, unlike the accessors above: the dialog has a single one, and so it is with the two
// Savitzky-Golay fields.
inline QComboBox* BaselineSmoothing(const TBaselinesDialog& window) {
    return test_support::Control<QComboBox>(window, "BaselineSmoothing");
}
// A line edit and not a spin box, so a case enters and reads the number as text.
inline QLineEdit* SavitzkyGolayHalfWidth(const TBaselinesDialog& window) {
    return test_support::Control<QLineEdit>(window, "SavitzkyGolayHalfWidth");
}
inline QLineEdit* SavitzkyGolayOrder(const TBaselinesDialog& window) {
    return test_support::Control<QLineEdit>(window, "SavitzkyGolayOrder");
}
inline QPushButton* BaselinesOK(const TBaselinesDialog& window) {
    return test_support::Control<QPushButton>(window, "BaselinesOK");
}
inline QPushButton* BaselinesCancel(const TBaselinesDialog& window) {
    return test_support::Control<QPushButton>(window, "BaselinesCancel");
}

// TReviewScreen
inline QFrame* Panel1(const TReviewScreen& window) {
    return test_support::Control<QFrame>(window, "Panel1");
}
inline QLabel* Label1(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label1");
}
inline QFrame* Panel2(const TReviewScreen& window) {
    return test_support::Control<QFrame>(window, "Panel2");
}
inline QLabel* Label2(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label2");
}
inline QPushButton* BitBtn1(const TReviewScreen& window) {
    return test_support::Control<QPushButton>(window, "BitBtn1");
}
// If a click here starts a run that a RunGate should hold, hand over the gate's hook before
// clicking; afterwards the run may already have passed the chosen file.
inline QPushButton* Run(const TReviewScreen& window) {
    return test_support::Control<QPushButton>(window, "Run");
}
// item(i) of a QListWidget is null for an index past the end, so check count() before reading a
// line's text.
inline QListWidget* ListBox1(const TReviewScreen& window) {
    return test_support::Control<QListWidget>(window, "ListBox1");
}
inline QLabel* Label4(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label4");
}
// A label, as are Omit_First and Smoothing_Num: a case can read the value with text(), but there
// is no input to type into.
inline QLabel* number_Replicates(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "number_Replicates");
}
inline QLabel* Label5(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label5");
}
inline QLabel* Omit_First(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Omit_First");
}
inline QLabel* Label6(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label6");
}
inline QLabel* Smoothing_Num(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Smoothing_Num");
}
inline QLabel* Label7(const TReviewScreen& window) {
    return test_support::Control<QLabel>(window, "Label7");
}
inline QPushButton* EndProgram(const TReviewScreen& window) {
    return test_support::Control<QPushButton>(window, "EndProgram");
}
// MemoLines splits this text at line feeds. An empty box therefore gives one empty line, not an
// empty list.
inline QPlainTextEdit* Memo1(const TReviewScreen& window) {
    return test_support::Control<QPlainTextEdit>(window, "Memo1");
}
inline QPushButton* ShowProfile(const TReviewScreen& window) {
    return test_support::Control<QPushButton>(window, "ShowProfile");
}
inline QPushButton* ShowResults(const TReviewScreen& window) {
    return test_support::Control<QPushButton>(window, "ShowResults");
}
// Of the same type as Memo1, so the name alone tells the two apart; a mixed-up name would pass the
// type check unnoticed.
inline QPlainTextEdit* PeakProblems(const TReviewScreen& window) {
    return test_support::Control<QPlainTextEdit>(window, "PeakProblems");
}

// ResultsWindow
inline QTableView* ResultsTable(const ResultsWindow& window) {
    // A view holds no cells of its own: read the values through model(), whose rows may be ordered
    // differently from the screen if a proxy or the header reorders them.
    return test_support::Control<QTableView>(window, "ResultsTable");
}
inline QPushButton* SaveCsv(const ResultsWindow& window) {
    return test_support::Control<QPushButton>(window, "SaveCsv");
}
// Fetch the state with isChecked() after the click, since click() flips whatever state the box had
// before.
inline QCheckBox* LeaveOutFlagged(const ResultsWindow& window) {
    return test_support::Control<QCheckBox>(window, "LeaveOutFlagged");
}
// isVisible() is false as long as the window itself is not shown. Use isHidden() to learn whether
// the note was hidden on its own account.
inline QLabel* LeftOutNote(const ResultsWindow& window) {
    return test_support::Control<QLabel>(window, "LeftOutNote");
}

// TListFileForm
inline QLabel* Title1(const TListFileForm& window) {
    return test_support::Control<QLabel>(window, "Title1");
}
inline QFrame* Bevel1(const TListFileForm& window) {
    return test_support::Control<QFrame>(window, "Bevel1");
}
inline QLineEdit* FileName(const TListFileForm& window) {
    return test_support::Control<QLineEdit>(window, "FileName");
}
// toPlainText() joins the lines with a single LF, so text compared with a CR LF file has to be
// converted first.
inline QPlainTextEdit* OutBox(const TListFileForm& window) {
    return test_support::Control<QPlainTextEdit>(window, "OutBox");
}
inline QPushButton* ReturnFileList(const TListFileForm& window) {
    return test_support::Control<QPushButton>(window, "ReturnFileList");
}
// Asks for ScanFilePanel and not for QFrame as the other panels do, so a case can use the panel's
// own members; a plain frame under this name ends the suite.
inline ScanFilePanel* PlotPanel(const TListFileForm& window) {
    return test_support::Control<ScanFilePanel>(window, "PlotPanel");
}

}  // namespace kelmarin
