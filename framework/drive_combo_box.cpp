// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/drive_combo_box.h"

#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>

#include "framework/directory_list_box.h"

namespace kelmarin {

// Lists the ready volumes by root path and keeps this box and the directory list in step. A user's
// choice goes through Choose to the list's SetDirectory, whose DirectoryChanged signal comes back
// to FollowDirectory, which records the directory and selects its volume. SetDirectoryList makes
// that link; before it, a choice does nothing.
DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
    std::sort(roots.begin(), roots.end());
    addItems(roots);
    connect(this, &QComboBox::activated, this, &DriveComboBox::Choose);
}

void DriveComboBox::SetDirectoryList(DirectoryListBox* directories) {
    directories_ = directories;
    connect(directories, &DirectoryListBox::DirectoryChanged, this,
            &DriveComboBox::FollowDirectory);
}

void DriveComboBox::FollowDirectory(const QString& directory) {
    const QString root = QStorageInfo(directory).rootPath();
    last_directory_[root] = directory;
    int index = findText(root);
    // A volume not listed at construction gets its row here, at the end and not in sorted order.
    if (index < 0) {
        addItem(root);
        index = count() - 1;
    }
    // Listeners to this box hear nothing when its row merely follows the directory list.
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

void DriveComboBox::Choose(int index) {
    if (directories_ == nullptr || index < 0) return;
    const QString root = itemText(index);
    directories_->SetDirectory(last_directory_.value(root, root));
}

}  // namespace kelmarin
