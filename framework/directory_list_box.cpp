// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/directory_list_box.h"

#include <QApplication>
#include <QDir>
#include <QStyle>

namespace kelmarin {
namespace {

// Shows the open directory as an indented path from the root with its subdirectories below, each
// entry carrying its full path under PathRole. A double-click hands that path to SetDirectory,
// which refills the list and only then emits DirectoryChanged, so that listeners find the new
// directory in place.
constexpr int PathRole = Qt::UserRole;
const QString Indent = QStringLiteral("  ");

}  // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click opens a directory; Enter is left to the window's default button.
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::Open);
}

void DirectoryListBox::SetDirectory(const QString& directory) {
    const QString path = QDir(directory).absolutePath();
    // A directory that no longer exists leaves the list as it was, and no signal goes out.
    if (!QDir(path).exists()) return;
    directory_ = QDir::cleanPath(path);
    Fill();
    emit DirectoryChanged(directory_);
}

void DirectoryListBox::Fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    QStringList parts = directory_.split(u'/', Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto* root = new QListWidgetItem(open, path, this);
    root->setData(PathRole, path);
    int depth = 1;
    // For /usr/lib the rows are "/", "usr" after two blanks and "lib" after four; depth ends at 3,
    // so the subdirectories follow after six.
    for (const QString& part : parts) {
        path = QDir::cleanPath(path + u'/' + part);
        auto* item = new QListWidgetItem(open, Indent.repeated(depth++) + part, this);
        item->setData(PathRole, path);
    }
    setCurrentRow(count() - 1);

    const QDir dir(directory_);
    const QStringList children = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString& child : children) {
        auto* item = new QListWidgetItem(closed, Indent.repeated(depth) + child, this);
        item->setData(PathRole, dir.filePath(child));
    }
}

void DirectoryListBox::Open(QListWidgetItem* item) {
    // toString gives a separate string, which matters because Fill deletes this item through
    // clear().
    if (item != nullptr) SetDirectory(item->data(PathRole).toString());
}

}  // namespace kelmarin
