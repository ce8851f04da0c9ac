// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/drop_list_box.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "framework/drag_data.h"

namespace kelmarin {

// Takes a drag in two steps: it must carry data of FileNameMimeType, and then the owner must agree
// through DragOver. Enter, move and drop events all ask through Accepts; an accepted drop only
// emits DragDrop with its source, and adding an entry is left to the receiver.
DropListBox::DropListBox(QWidget* parent) : QListWidget(parent) {
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList DropListBox::Entries() const {
    QStringList entries;
    for (int i = 0; i < count(); ++i) entries << item(i)->text();
    return entries;
}

bool DropListBox::Accepts(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(FileNameMimeType))) return false;
    // Stays false when no slot answers. The slot has to run before emit returns, as it writes
    // through a pointer to this local.
    bool accept = false;
    emit DragOver(event->source(), &accept);
    return accept;
}

void DropListBox::dragEnterEvent(QDragEnterEvent* event) {
    if (Accepts(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DropListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void DropListBox::dropEvent(QDropEvent* event) {
    if (!Accepts(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit DragDrop(event->source());
}

}  // namespace kelmarin
