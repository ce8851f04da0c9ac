// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The volume box of the file selection screen, which takes the directory list to the volume
// chosen.

#include <QComboBox>
#include <QHash>
#include <QString>

namespace kelmarin {

class DirectoryListBox;

// The mounted volumes by their root paths. Choosing one moves the linked directory list to the
// directory last shown on that volume, or to its root.
class DriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    void SetDirectoryList(DirectoryListBox* directories);
    // Selects the volume that holds `directory` and remembers it as that volume's directory.
    void FollowDirectory(const QString& directory);

private:
    void Choose(int index);

    DirectoryListBox* directories_ = nullptr;
    QHash<QString, QString> last_directory_;
};

}  // namespace kelmarin
