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

    // Replaces OutBox's text with the file `path`, one line of the box per line of the file.
    // Raises "Cannot open file <path>" or "Text exceeds memo capacity".
    void LoadFile(const QString& path);
};

}  // namespace kelmarin
