// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file selection screen (TFileScreen), the main window, where the files of a run are chosen
// in order from the browsed directories.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/directory_list_box.h"
#include "framework/drive_combo_box.h"
#include "framework/drop_list_box.h"
#include "framework/file_list_box.h"
#include "framework/filter_combo_box.h"
#include "framework/form.h"
#include "screens/analysis_list.h"
#include "screens/growing_places.h"

class QFrame;

namespace kelmarin {

// The file selection screen, the main window: browse directories, build the ordered list of
// files to be analysed, view a file. What it asks of the other windows it says by its signals.
//
// Each control keeps the program's own name as its object name, which the tests and assistive
// tools find it by:
//
//   object name        member               role
//   Panel1             drive_bar_           the bar holding the drive and filter boxes
//   FileListBox1       file_list_           the files of the shown directory
//   DirectoryListBox1  directory_list_      the directory tree
//   DriveComboBox1     drive_box_           the drives
//   FilterComboBox1    filter_box_          the file name filter
//   Label1             title_label_         "Kelmarin Utility"
//   FileScreenExit     exit_button_         EXIT
//   ListBox1           chosen_list_         the files to be analysed, in order
//   Label2             directory_heading_   "Directory:"
//   Label3             files_heading_       "Files:"
//   ClearLIST          clear_list_button_   Clear LIST
//   Counter            count_edit_          the file count
//   Label4             count_label_         "File Count:"
//   Label5             drives_label_        "Drives:"
//   Label6             filter_label_        "File Filter:"
//   Label8             chosen_heading_      "Files To Be Analyzed:"
//   Label9             drag_note_           the drag-and-drop instruction
//   Start              next_button_         Next
//   ClearLAST          clear_last_button_   Clear LAST
//   Label10            view_note_           the double-click instruction
//   Label11            instructions_label_  "Instructions:"
//   Button1            add_all_button_      Add All Files
class TFileScreen : public Form {
    Q_OBJECT

public:
    explicit TFileScreen(const QString& start_directory);

    void FileScreenExitClick(QObject* sender);
    void FileListBox1MouseDown(QObject* sender, Qt::MouseButton button, QPoint position);
    bool ListBox1DragOver(QObject* sender, QObject* source);
    void ListBox1DragDrop(QObject* sender, QObject* source);
    void ClearLISTClick(QObject* sender);
    void ClearLASTClick(QObject* sender);
    void StartClick(QObject* sender);
    void FormMouseUp(QObject* sender);
    void FileListBox1DblClick(QObject* sender);
    void Button1Click(QObject* sender);
    void FormClose(QObject* sender);

    void UpdateCounter();

    // What a run and the settings screen take from here: the names chosen, in order, and the
    // directory shown, which the run reads them from.
    QStringList ChosenNames() const { return list_.Entries(); }
    QString ShownDirectory() const { return directory_list_->Directory(); }
    // Set when a viewer opened by a double-click has closed; the double-click's own press report
    // on the file list clears it and starts no drag.
    bool JustDoubleClicked() const { return just_double_clicked_; }

signals:
    // Next: the settings screen, please.
    void NextAsked();
    // A double-click on the file list: the file `name` of `directory` in the viewer, shown
    // modally; returns once the viewer has closed.
    void ViewAsked(const QString& directory, const QString& name);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Past its initial size the three lists take the extra height and share the extra width;
    // the controls under and beside them move with them.
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void MakeGrowingPlaces();
    void BindHandlers();
    // Shows the list's entries and Start's state after a rule has changed them.
    void ShowList();

    QFrame* drive_bar_;
    FileListBox* file_list_;
    DirectoryListBox* directory_list_;
    DriveComboBox* drive_box_;
    FilterComboBox* filter_box_;
    QLabel* title_label_;
    QPushButton* exit_button_;
    DropListBox* chosen_list_;
    QLabel* directory_heading_;
    QLabel* files_heading_;
    QPushButton* clear_list_button_;
    QLineEdit* count_edit_;
    QLabel* count_label_;
    QLabel* drives_label_;
    QLabel* filter_label_;
    QLabel* chosen_heading_;
    QLabel* drag_note_;
    QPushButton* next_button_;
    QPushButton* clear_last_button_;
    QLabel* view_note_;
    QLabel* instructions_label_;
    QPushButton* add_all_button_;

    AnalysisList list_;
    bool just_double_clicked_ = false;
    GrowingPlaces places_;
};

}  // namespace kelmarin
