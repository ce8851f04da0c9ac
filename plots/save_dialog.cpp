// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/save_dialog.h"

#include <QFileDialog>

namespace kelmarin {

QString AskSaveName(QWidget* parent, const QString& caption, const QString& suggested,
                    const std::vector<SavedKind>& kinds) {
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QString::fromLatin1(SaveDialogName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A platform's own dialog asks whether to replace the name as typed, and Qt adds the ending
    // only after it has closed: "results" would replace "results.csv" unasked. Qt's dialog adds
    // the ending first and asks about the file it will write.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const SavedKind& kind : kinds) filters << kind.filter;
    dialog.setNameFilters(filters);
    if (!kinds.empty()) dialog.setDefaultSuffix(kinds.front().suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &kinds](const QString& filter) {
                         for (const SavedKind& kind : kinds) {
                             if (kind.filter == filter) dialog.setDefaultSuffix(kind.suffix);
                         }
                     });
    if (!suggested.isEmpty()) dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace kelmarin
