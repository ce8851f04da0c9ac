// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list that takes file names dragged from the program's other lists, its owner deciding what
// it takes.

#include <QListWidget>

namespace kelmarin {

// A list that takes drops of file names from within the program. Whether a drag may drop here
// is asked of the owner through DragOver on every movement; DragDrop reports the drop.
class DropListBox : public QListWidget {
    Q_OBJECT

public:
    explicit DropListBox(QWidget* parent = nullptr);

    QStringList Entries() const;

signals:
    void DragOver(QObject* source, bool* accept);
    void DragDrop(QObject* source);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Accepts(QDropEvent* event);
};

}  // namespace kelmarin
