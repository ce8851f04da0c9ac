#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/form.h"

namespace kelmarin {

// The file viewer: shows a file's text, over the file selection screen, modally.
class TListFileForm : public Form {
    Q_OBJECT

public:
    // Files above this size are refused rather than loaded into the text box.
    static constexpr qint64 Capacity = 16 * 1024 * 1024;

    TListFileForm();

    QLabel* Title1;
    QFrame* Bevel1;
    QLineEdit* FileName;
    QPlainTextEdit* OutBox;
    QPushButton* ReturnFileList;

    void ReturnFileListClick(QObject* sender);

    // Replaces OutBox's text with the file `name` of `directory`, one line of the box per line
    // of the file. Raises "Cannot open file <name>" or "Text exceeds memo capacity".
    void LoadFile(const QString& directory, const QString& name);
};

}  // namespace kelmarin
