// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file type box of the file selection screen, which sets the file list's mask.

#include <QComboBox>

namespace kelmarin {

class FileListBox;

// A fixed list of file filters, "All Files" (*.*) and "ASCII Text" (*.txt), that cannot be typed
// into; choosing one sets the linked file list's mask.
class FilterComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit FilterComboBox(QWidget* parent = nullptr);

    void SetFileList(FileListBox* files);
    QString Mask() const;
};

}  // namespace kelmarin
