// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The save dialog every picture and table is saved through: Qt's own, so that a name gets its
// ending before the dialog asks whether to replace a file.

#include <QString>
#include <vector>

class QWidget;

namespace kelmarin {

// A kind of file a save dialog offers: its filter as the dialog lists it, and the ending a name
// typed without one gets while that filter is chosen.
struct SavedKind {
    QString filter;
    QString suffix;
};

// Asks for the name of a file to write, opening at `suggested` (a directory and a name); the
// first of `kinds` is chosen at first. A name typed without an ending gets the chosen kind's
// before the dialog looks for a file of that name, so that the question whether to replace an
// existing file is asked of the file that will be written. An empty name when the user cancels.
QString AskSaveName(QWidget* parent, const QString& caption, const QString& suggested,
                    const std::vector<SavedKind>& kinds);

// The object name of every such dialog, by which tests find it.
inline constexpr const char* SaveDialogName = "SaveDialog";

}  // namespace kelmarin
