// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/file_manager.h"

#include <QDir>
#include <QFrame>
#include <QMouseEvent>

#include "framework/application.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/forms.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

// A drag from the file list starts after a movement of one pixel.
constexpr int DragThreshold = 1;

}  // namespace

TFileScreen::TFileScreen(Forms& forms, const QString& start_directory) : forms_(forms) {
    setObjectName(QStringLiteral("FileScreen"));
    setWindowTitle(QStringLiteral("Kelmarin"));
    resize(596, 371);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetType(this, SansSerif(13), Qt::red);
    CreateControls();
    BindHandlers();
    DirectoryListBox1->SetDirectory(start_directory);
}

void TFileScreen::CreateControls() {
    Panel1 = Place<QFrame>(this, "Panel1", {8, 30, 480, 30});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A darker bar, so that its white labels can be read.
    Panel1->setAutoFillBackground(true);
    QPalette bar = Panel1->palette();
    bar.setColor(QPalette::Window, Qt::gray);
    Panel1->setPalette(bar);
    FileListBox1 =
        Place<FileListBox>(this, "FileListBox1", {186, 88, 150, 188}, QStringLiteral("Files:"));
    DirectoryListBox1 = Place<DirectoryListBox>(this, "DirectoryListBox1", {8, 88, 170, 188},
                                                QStringLiteral("Directory:"));
    DriveComboBox1 =
        Place<DriveComboBox>(Panel1, "DriveComboBox1", {60, 4, 150, 22}, QStringLiteral("Drives:"));
    FilterComboBox1 = Place<FilterComboBox>(Panel1, "FilterComboBox1", {310, 4, 160, 22},
                                            QStringLiteral("File Filter:"));
    Label1 = PlaceLabel(this, "Label1", QStringLiteral("Kelmarin Utility"), {8, 4, 300, 22});
    FileScreenExit = PlaceButton(this, "FileScreenExit", QStringLiteral("EXIT"), {500, 2, 88, 30});
    ListBox1 = Place<DropListBox>(this, "ListBox1", {344, 88, 150, 188},
                                  QStringLiteral("Files To Be Analyzed:"));
    Label2 = PlaceLabel(this, "Label2", QStringLiteral("Directory:"), {8, 66, 170, 20});
    Label3 = PlaceLabel(this, "Label3", QStringLiteral("Files:"), {186, 66, 150, 20});
    ClearLIST = PlaceButton(this, "ClearLIST", QStringLiteral("Clear LIST"), {344, 282, 72, 26});
    Counter = Place<QLineEdit>(this, "Counter", {480, 330, 70, 24}, QStringLiteral("File Count:"));
    Label4 = PlaceLabel(this, "Label4", QStringLiteral("File Count:"), {400, 334, 78, 18});
    Label5 = PlaceLabel(Panel1, "Label5", QStringLiteral("Drives:"), {8, 7, 50, 16});
    Label6 = PlaceLabel(Panel1, "Label6", QStringLiteral("File Filter:"), {230, 7, 78, 16});
    Label8 =
        PlaceLabel(this, "Label8", QStringLiteral("Files To Be Analyzed:"), {344, 66, 200, 20});
    Label9 = PlaceLabel(this, "Label9", QStringLiteral("Drag and Drop Each File or Select All"),
                        {8, 346, 300, 16});
    Start = PlaceButton(this, "Start", QStringLiteral("Next"), {500, 34, 88, 30});
    ClearLAST = PlaceButton(this, "ClearLAST", QStringLiteral("Clear LAST"), {422, 282, 72, 26});
    Label10 =
        PlaceLabel(this, "Label10", QStringLiteral("DBL-Click to View a File"), {8, 330, 300, 16});
    Label11 = PlaceLabel(this, "Label11", QStringLiteral("Instructions:"), {8, 314, 300, 16});
    Button1 = PlaceButton(this, "Button1", QStringLiteral("Add All Files"), {186, 282, 150, 26});

    const QColor black = Qt::black;
    SetType(Label1, SansSerif(16, true), black);
    for (QLabel* heading : {Label2, Label3, Label8}) SetType(heading, SansSerif(16, true), black);
    for (QLabel* label : {Label5, Label6}) SetType(label, SansSerif(13, true), Qt::white);
    const std::initializer_list<QWidget*> browsers = {DriveComboBox1, FilterComboBox1,
                                                      DirectoryListBox1, FileListBox1};
    for (QWidget* browser : browsers) SetType(browser, SansSerif(13), black);
    SetType(ListBox1, SansSerif(13), Qt::blue);
    SetType(FileScreenExit, SansSerif(13, true), Qt::red);
    SetType(Start, SansSerif(13, true), Lime);
    for (QLabel* note : {Label9, Label10, Label11})
        SetType(note, SansSerif(11, true, true), Maroon);
    SetType(Label4, SansSerif(13, true), black);
    SetType(Counter, SansSerif(13, true), Teal);
    FileScreenExit->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    Start->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    Start->setEnabled(false);
    Label2->setBuddy(DirectoryListBox1);
    Label3->setBuddy(FileListBox1);
    Label8->setBuddy(ListBox1);
    Label4->setBuddy(Counter);
    Label5->setBuddy(DriveComboBox1);
    Label6->setBuddy(FilterComboBox1);

    SetDefaultButton(Start);
    SetCancelButton(FileScreenExit);
    SetTabChain({DriveComboBox1, FilterComboBox1, FileListBox1, DirectoryListBox1, FileScreenExit,
                 ListBox1, ClearLIST, Counter, Start, ClearLAST, Button1});
}

void TFileScreen::BindHandlers() {
    DriveComboBox1->SetDirectoryList(DirectoryListBox1);
    FilterComboBox1->SetFileList(FileListBox1);
    connect(DirectoryListBox1, &DirectoryListBox::DirectoryChanged, FileListBox1,
            &FileListBox::SetDirectory);

    Bind(FileScreenExit, &QPushButton::clicked, this, &TFileScreen::FileScreenExitClick);
    Bind(ClearLIST, &QPushButton::clicked, this, &TFileScreen::ClearLISTClick);
    Bind(ClearLAST, &QPushButton::clicked, this, &TFileScreen::ClearLASTClick);
    Bind(Start, &QPushButton::clicked, this, &TFileScreen::StartClick);
    Bind(Button1, &QPushButton::clicked, this, &TFileScreen::Button1Click);
    Bind(this, &Form::OnActivate, this, &TFileScreen::ClearLISTClick);
    Bind(this, &Form::OnClose, this, &TFileScreen::FormClose);
    Bind(FileListBox1, &FileListBox::DoubleClicked, this, &TFileScreen::FileListBox1DblClick);
    connect(FileListBox1, &FileListBox::MousePressed, this,
            [this](Qt::MouseButton button, QPoint position) {
                RunHandler([&] { FileListBox1MouseDown(FileListBox1, button, position); });
            });
    connect(ListBox1, &DropListBox::DragOver, this, [this](QObject* source, bool* accept) {
        RunHandler([&] { *accept = ListBox1DragOver(ListBox1, source); });
    });
    connect(ListBox1, &DropListBox::DragDrop, this,
            [this](QObject* source) { RunHandler([&] { ListBox1DragDrop(ListBox1, source); }); });
}

void TFileScreen::UpdateCounter() {
    Counter->setText(list_.CounterText());
}

void TFileScreen::ShowList() {
    if (ListBox1->Entries() != list_.Entries()) {
        ListBox1->clear();
        ListBox1->addItems(list_.Entries());
    }
    Start->setEnabled(list_.StartEnabled());
}

void TFileScreen::ClearLISTClick(QObject*) {
    list_.Clear();
    ShowList();
    UpdateCounter();
}

void TFileScreen::FileListBox1MouseDown(QObject*, Qt::MouseButton button, QPoint position) {
    if (button != Qt::LeftButton) return;
    if (forms_.JustDoubleClicked) {
        forms_.JustDoubleClicked = false;
        return;
    }
    if (FileListBox1->IndexAt(position) < 0) return;
    FileListBox1->BeginDrag(position, DragThreshold);
}

bool TFileScreen::ListBox1DragOver(QObject*, QObject* source) {
    if (source != FileListBox1) return false;
    if (list_.Count() == 0) return true;
    return list_.AcceptsDrop(true, FileListBox1->SelectedName());
}

void TFileScreen::ListBox1DragDrop(QObject*, QObject*) {
    list_.Drop(FileListBox1->SelectedName());
    ShowList();
    UpdateCounter();
}

void TFileScreen::ClearLASTClick(QObject*) {
    list_.RemoveLast();
    ShowList();
    UpdateCounter();
}

void TFileScreen::Button1Click(QObject*) {
    list_.AddAll(FileListBox1->Names());
    ShowList();
    UpdateCounter();
}

void TFileScreen::StartClick(QObject*) {
    forms_.AnalysisInput->Show();
}

void TFileScreen::FileScreenExitClick(QObject*) {
    CloseForm();
}

void TFileScreen::FormClose(QObject*) {
    Application::Terminate();
}

void TFileScreen::FormMouseUp(QObject*) {
    UpdateCounter();
}

void TFileScreen::FileListBox1DblClick(QObject*) {
    ViewSelectedFile();
    forms_.JustDoubleClicked = true;
}

void TFileScreen::ViewSelectedFile() {
    const QString name = FileListBox1->SelectedName();
    TListFileForm& viewer = *forms_.ListFileForm;
    viewer.FileName->setText(name);
    viewer.LoadFile(FileListBox1->Directory(), name);
    viewer.ShowScanPlot(FileListBox1->Directory(), name, forms_.AnalysisInput->ChosenSettings());
    viewer.ShowModal();
}

void TFileScreen::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the window's own background, not over one of its controls.
    if (childAt(event->position().toPoint()) == nullptr) {
        RunHandler([this] { FormMouseUp(this); });
    }
    Form::mouseReleaseEvent(event);
}

}  // namespace kelmarin
