// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/filter_combo_box.h"

#include "framework/file_list_box.h"

namespace kelmarin {

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    addItem(QStringLiteral("All Files"), QStringLiteral("*.*"));
    addItem(QStringLiteral("ASCII Text"), QStringLiteral("*.txt"));
    setCurrentIndex(0);
}

void FilterComboBox::SetFileList(FileListBox* files) {
    // With the list as context object, the connection ends when either widget is destroyed, so the
    // captured pointers are not used afterwards.
    connect(this, &QComboBox::currentIndexChanged, files,
            [this, files] { files->SetMask(Mask()); });
    // The signal reports only later changes, so the filter already chosen is applied once here.
    files->SetMask(Mask());
}

QString FilterComboBox::Mask() const {
    return currentData().toString();
}

}  // namespace kelmarin
