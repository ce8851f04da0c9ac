// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/file_manager.h"

#include <QDir>
#include <QFrame>
#include <QMouseEvent>

#include "framework/application.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

// A drag from the file list starts after a movement of one pixel.
constexpr int DragThreshold = 1;

// Serves both as the starting size and as the size places_ is built with. The rectangles in
// CreateControls are laid out for it, so a change here calls for a change there.
constexpr QSize InitialSize(596, 371);

}  // namespace

// The order of the calls matters: MakeGrowingPlaces and BindHandlers use the pointers that
// CreateControls stores, and SetDirectory comes last so that the DirectoryChanged connection made
// in BindHandlers can carry the start directory on to the file list.
TFileScreen::TFileScreen(const QString& start_directory) : places_(InitialSize) {
    setObjectName(QStringLiteral("FileScreen"));
    setWindowTitle(QStringLiteral("Kelmarin"));
    resize(InitialSize);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetType(this, SansSerif(13), Qt::red);
    CreateControls();
    MakeGrowingPlaces();
    BindHandlers();
    directory_list_->SetDirectory(start_directory);
}

// The lists in three columns of a third of the extra width each, over the whole extra height;
// the buttons under them move down with them, EXIT and Next stay at the top right, the
// instructions at the bottom left and the count at the bottom right. The title stays put.
void TFileScreen::MakeGrowingPlaces() {
    using Share = GrowingPlaces::Share;
    // The numbers of a Share say how much of the extra size goes to the left edge, the top edge,
    // the width and the height, with `all` for the whole of it. In a window 300 wider, the first
    // column widens by 100, the second moves by 100 and widens by 100, and the third moves by 200
    // and widens by 100.
    const int all = GrowingPlaces::Parts;
    const int third = all / 3;
    places_.Add(drive_bar_, Share{0, 0, all, 0});
    for (const int column : {0, 1, 2}) {
        const int left = column * third;
        QWidget* list = column == 0   ? static_cast<QWidget*>(directory_list_)
                        : column == 1 ? static_cast<QWidget*>(file_list_)
                                      : static_cast<QWidget*>(chosen_list_);
        QWidget* heading = column == 0   ? directory_heading_
                           : column == 1 ? files_heading_
                                         : chosen_heading_;
        places_.Add(list, Share{left, 0, third, all});
        places_.Add(heading, Share{left, 0, third, 0});
    }
    places_.Add(add_all_button_, Share{third, all, third, 0});
    // The two clear buttons split the third column's growth: in a window 300 wider, Clear LIST
    // moves by 200 and widens by 50, and Clear LAST moves by 250 and widens by 50, so the gap
    // between them stays.
    places_.Add(clear_list_button_, Share{2 * third, all, third / 2, 0});
    places_.Add(clear_last_button_, Share{2 * third + third / 2, all, third / 2, 0});
    for (QWidget* top_right :
         {static_cast<QWidget*>(exit_button_), static_cast<QWidget*>(next_button_)})
        places_.Add(top_right, Share{all, 0, 0, 0});
    for (QWidget* note : {instructions_label_, view_note_, drag_note_})
        places_.Add(note, Share{0, all, 0, 0});
    for (QWidget* count : {static_cast<QWidget*>(count_label_), static_cast<QWidget*>(count_edit_)})
        places_.Add(count, Share{all, all, 0, 0});
}

void TFileScreen::resizeEvent(QResizeEvent* event) {
    places_.Arrange(size());
    Form::resizeEvent(event);
}

void TFileScreen::CreateControls() {
    drive_bar_ = Place<QFrame>(this, "Panel1", {8, 30, 480, 30});
    drive_bar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A dark bar, so that its white labels can be read: white on it reaches a contrast of about
    // 10:1, well past the 4.5:1 that small type needs. Left to itself the bar would take the
    // screen's background role, Button, and fill with the light grey of buttons whatever its
    // Window colour.
    drive_bar_->setBackgroundRole(QPalette::Window);
    drive_bar_->setAutoFillBackground(true);
    QPalette bar = drive_bar_->palette();
    bar.setColor(QPalette::Window, DarkBar);
    drive_bar_->setPalette(bar);
    file_list_ =
        Place<FileListBox>(this, "FileListBox1", {186, 88, 150, 188}, QStringLiteral("Files:"));
    directory_list_ = Place<DirectoryListBox>(this, "DirectoryListBox1", {8, 88, 170, 188},
                                              QStringLiteral("Directory:"));
    // The bar is the parent of both boxes and their labels, so their rectangles count from its
    // corner: (60, 4) here is (68, 34) in the window. They move with the bar and get no Share of
    // their own.
    drive_box_ = Place<DriveComboBox>(drive_bar_, "DriveComboBox1", {60, 4, 150, 22},
                                      QStringLiteral("Drives:"));
    filter_box_ = Place<FilterComboBox>(drive_bar_, "FilterComboBox1", {310, 4, 160, 22},
                                        QStringLiteral("File Filter:"));
    title_label_ = PlaceLabel(this, "Label1", QStringLiteral("Kelmarin Utility"), {8, 4, 300, 22});
    exit_button_ = PlaceButton(this, "FileScreenExit", QStringLiteral("EXIT"), {500, 2, 88, 30});
    chosen_list_ = Place<DropListBox>(this, "ListBox1", {344, 88, 150, 188},
                                      QStringLiteral("Files To Be Analyzed:"));
    directory_heading_ = PlaceLabel(this, "Label2", QStringLiteral("Directory:"), {8, 66, 170, 20});
    files_heading_ = PlaceLabel(this, "Label3", QStringLiteral("Files:"), {186, 66, 150, 20});
    clear_list_button_ =
        PlaceButton(this, "ClearLIST", QStringLiteral("Clear LIST"), {344, 282, 72, 26});
    count_edit_ =
        Place<QLineEdit>(this, "Counter", {480, 330, 70, 24}, QStringLiteral("File Count:"));
    count_label_ = PlaceLabel(this, "Label4", QStringLiteral("File Count:"), {400, 334, 78, 18});
    drives_label_ = PlaceLabel(drive_bar_, "Label5", QStringLiteral("Drives:"), {8, 7, 50, 16});
    filter_label_ =
        PlaceLabel(drive_bar_, "Label6", QStringLiteral("File Filter:"), {230, 7, 78, 16});
    chosen_heading_ =
        PlaceLabel(this, "Label8", QStringLiteral("Files To Be Analyzed:"), {344, 66, 200, 20});
    drag_note_ = PlaceLabel(this, "Label9", QStringLiteral("Drag and Drop Each File or Select All"),
                            {8, 346, 300, 16});
    next_button_ = PlaceButton(this, "Start", QStringLiteral("Next"), {500, 34, 88, 30});
    clear_last_button_ =
        PlaceButton(this, "ClearLAST", QStringLiteral("Clear LAST"), {422, 282, 72, 26});
    view_note_ =
        PlaceLabel(this, "Label10", QStringLiteral("DBL-Click to View a File"), {8, 330, 300, 16});
    instructions_label_ =
        PlaceLabel(this, "Label11", QStringLiteral("Instructions:"), {8, 314, 300, 16});
    add_all_button_ =
        PlaceButton(this, "Button1", QStringLiteral("Add All Files"), {186, 282, 150, 26});

    const QColor black = Qt::black;
    SetType(title_label_, SansSerif(16, true), black);
    for (QLabel* heading : {directory_heading_, files_heading_, chosen_heading_})
        SetType(heading, SansSerif(16, true), black);
    for (QLabel* label : {drives_label_, filter_label_})
        SetType(label, SansSerif(13, true), Qt::white);
    const std::initializer_list<QWidget*> browsers = {drive_box_, filter_box_, directory_list_,
                                                      file_list_};
    for (QWidget* browser : browsers) SetType(browser, SansSerif(13), black);
    SetType(chosen_list_, SansSerif(13), Qt::blue);
    SetType(exit_button_, SansSerif(13, true), Qt::red);
    SetType(next_button_, SansSerif(13, true), Lime);
    for (QLabel* note : {drag_note_, view_note_, instructions_label_})
        SetType(note, SansSerif(11, true, true), Maroon);
    SetType(count_label_, SansSerif(13, true), black);
    SetType(count_edit_, SansSerif(13, true), Teal);
    exit_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    next_button_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    next_button_->setEnabled(false);
    directory_heading_->setBuddy(directory_list_);
    files_heading_->setBuddy(file_list_);
    chosen_heading_->setBuddy(chosen_list_);
    count_label_->setBuddy(count_edit_);
    drives_label_->setBuddy(drive_box_);
    filter_label_->setBuddy(filter_box_);

    SetDefaultButton(next_button_);
    SetCancelButton(exit_button_);
    // Tab reaches the files before the directories, although the directories stand to their left.
    SetTabChain({drive_box_, filter_box_, file_list_, directory_list_, exit_button_, chosen_list_,
                 clear_list_button_, count_edit_, next_button_, clear_last_button_,
                 add_all_button_});
}

void TFileScreen::BindHandlers() {
    // The drive box is given the directory list to act on, and that list's DirectoryChanged signal
    // in turn sets the file list; the filter box is given the file list directly.
    drive_box_->SetDirectoryList(directory_list_);
    filter_box_->SetFileList(file_list_);
    connect(directory_list_, &DirectoryListBox::DirectoryChanged, file_list_,
            &FileListBox::SetDirectory);

    Bind(exit_button_, &QPushButton::clicked, this, &TFileScreen::FileScreenExitClick);
    Bind(clear_list_button_, &QPushButton::clicked, this, &TFileScreen::ClearLISTClick);
    Bind(clear_last_button_, &QPushButton::clicked, this, &TFileScreen::ClearLASTClick);
    Bind(next_button_, &QPushButton::clicked, this, &TFileScreen::StartClick);
    Bind(add_all_button_, &QPushButton::clicked, this, &TFileScreen::Button1Click);
    // Activation runs the same handler as Clear LIST, so files chosen earlier are gone once the
    // form raises OnActivate again.
    Bind(this, &Form::OnActivate, this, &TFileScreen::ClearLISTClick);
    Bind(this, &Form::OnClose, this, &TFileScreen::FormClose);
    Bind(file_list_, &FileListBox::DoubleClicked, this, &TFileScreen::FileListBox1DblClick);
    connect(file_list_, &FileListBox::MousePressed, this,
            [this](Qt::MouseButton button, QPoint position) {
                RunHandler([&] { FileListBox1MouseDown(file_list_, button, position); });
            });
    // The verdict goes back through `accept`, so the slot has to run before the emit returns; a
    // queued connection would write it too late.
    connect(chosen_list_, &DropListBox::DragOver, this, [this](QObject* source, bool* accept) {
        RunHandler([&] { *accept = ListBox1DragOver(chosen_list_, source); });
    });
    connect(chosen_list_, &DropListBox::DragDrop, this, [this](QObject* source) {
        RunHandler([&] { ListBox1DragDrop(chosen_list_, source); });
    });
}

void TFileScreen::UpdateCounter() {
    count_edit_->setText(list_.CounterText());
}

// list_ holds the chosen files and chosen_list_ only displays them. The rows are refilled only
// when they differ, so a drop that changed nothing leaves the widget as it was; the Next button is
// brought up to date either way.
void TFileScreen::ShowList() {
    if (chosen_list_->Entries() != list_.Entries()) {
        chosen_list_->clear();
        chosen_list_->addItems(list_.Entries());
    }
    next_button_->setEnabled(list_.StartEnabled());
}

// list_ has to change first, since ShowList and UpdateCounter both read from it; the other
// handlers that change the list keep the same order.
void TFileScreen::ClearLISTClick(QObject*) {
    list_.Clear();
    ShowList();
    UpdateCounter();
}

void TFileScreen::FileListBox1MouseDown(QObject*, Qt::MouseButton button, QPoint position) {
    if (button != Qt::LeftButton) return;
    // FileListBox1DblClick sets this flag, and the next left press uses it up without starting a
    // drag. The test for an entry under the pointer comes later, so a press on empty space clears
    // the flag too, while a press of another button leaves it set.
    if (just_double_clicked_) {
        just_double_clicked_ = false;
        return;
    }
    if (file_list_->IndexAt(position) < 0) return;
    file_list_->BeginDrag(position, DragThreshold);
}

// Drags from anywhere but the file list are refused. An empty chosen list takes any drag from
// there; otherwise list_ decides by the selected name.
bool TFileScreen::ListBox1DragOver(QObject*, QObject* source) {
    if (source != file_list_) return false;
    if (list_.Count() == 0) return true;
    return list_.AcceptsDrop(true, file_list_->SelectedName());
}

void TFileScreen::ListBox1DragDrop(QObject*, QObject*) {
    // What is added is the file list's selection at this moment, not data carried by the drag, so
    // the selection must still be on the dragged file.
    list_.Drop(file_list_->SelectedName());
    ShowList();
    UpdateCounter();
}

void TFileScreen::ClearLASTClick(QObject*) {
    list_.RemoveLast();
    ShowList();
    UpdateCounter();
}

void TFileScreen::Button1Click(QObject*) {
    list_.AddAll(file_list_->Names());
    ShowList();
    UpdateCounter();
}

// Nothing is opened here; moving on is left to whoever is connected to NextAsked.
void TFileScreen::StartClick(QObject*) {
    emit NextAsked();
}

// Only closes the form; ending the program is left to FormClose, which is bound to OnClose.
void TFileScreen::FileScreenExitClick(QObject*) {
    CloseForm();
}

void TFileScreen::FormClose(QObject*) {
    Application::Terminate();
}

// Writes the count afresh, so a click on the background replaces whatever the Counter box held
// with the text from list_.
void TFileScreen::FormMouseUp(QObject*) {
    UpdateCounter();
}

void TFileScreen::FileListBox1DblClick(QObject*) {
    emit ViewAsked(file_list_->Directory(), file_list_->SelectedName());
    // Set after the emit: directly connected slots run inside it, so the flag is still unset while
    // they work and then applies to the next left press on the file list.
    just_double_clicked_ = true;
}

// Controls that ignore mouse events, such as plain labels, pass them up to the window, so a
// release can arrive here without being over the background. The base class gets the event in
// either case.
void TFileScreen::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the window's own background, not over one of its controls.
    if (childAt(event->position().toPoint()) == nullptr) {
        RunHandler([this] { FormMouseUp(this); });
    }
    Form::mouseReleaseEvent(event);
}

}  // namespace kelmarin
