// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

class QFrame;

namespace kelmarin {

class Forms;

// The file selection screen, the main window: browse directories, build the ordered list of
// files to be analysed, view a file.
class TFileScreen : public Form {
    Q_OBJECT

public:
    TFileScreen(Forms& forms, const QString& start_directory);

    QFrame* Panel1;
    FileListBox* FileListBox1;
    DirectoryListBox* DirectoryListBox1;
    DriveComboBox* DriveComboBox1;
    FilterComboBox* FilterComboBox1;
    QLabel* Label1;
    QPushButton* FileScreenExit;
    DropListBox* ListBox1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* ClearLIST;
    QLineEdit* Counter;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* Start;
    QPushButton* ClearLAST;
    QLabel* Label10;
    QLabel* Label11;
    QPushButton* Button1;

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
    void ViewSelectedFile();

    // What a run and the settings screen take from here: the names chosen, in order, and the
    // directory shown, which the run reads them from.
    QStringList ChosenNames() const { return list_.Entries(); }
    QString ShownDirectory() const { return DirectoryListBox1->Directory(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CreateControls();
    void BindHandlers();
    // Shows the list's entries and Start's state after a rule has changed them.
    void ShowList();

    Forms& forms_;
    AnalysisList list_;
};

}  // namespace kelmarin
