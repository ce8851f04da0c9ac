// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The directory list of the file selection screen: the path down to the shown directory and its
// subdirectories, browsed without changing the process's working directory.

#include <QListWidget>
#include <QString>

namespace kelmarin {

// The directory tree from the root down to the current directory, followed by the current
// directory's subdirectories; a double-click opens the directory of an entry. The process's
// working directory is left alone: whoever reads the shown directory asks for it.
class DirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    void SetDirectory(const QString& directory);

signals:
    void DirectoryChanged(const QString& directory);

private:
    void Fill();
    void Open(QListWidgetItem* item);

    QString directory_;
};

}  // namespace kelmarin
