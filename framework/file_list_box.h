// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file list of the file selection screen: one directory's files that match a mask, a
// notice for a directory that cannot be read, and drags of the selected name.

#include <QListWidget>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace kelmarin {

// What reading a directory gave: the names, or why it could not be read.
struct FileListing {
    QStringList names;
    // Empty when the directory was read; otherwise the system's reason, "Permission denied".
    QString problem;
};

// The ordinary, non-hidden files of one directory whose names match a mask, by bare name,
// sorted without regard to letter case. A directory that cannot be read shows a single notice
// instead, which is no file: it cannot be selected or dragged and Names() leaves it out. Drags
// start only when asked to, after a movement of `threshold` pixels.
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString Directory() const { return directory_; }
    void SetDirectory(const QString& directory);
    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);
    void Refill();

    QStringList Names() const;
    // The selected entry's text; raises "List index out of bounds (-1)" with none selected.
    QString SelectedName() const;
    // The entry under `position`, or -1 below the last one.
    int IndexAt(const QPoint& position) const;

    // Arms a drag of the selected name that starts once the pointer, with the left button held,
    // has moved `threshold` pixels from `origin` horizontally or vertically.
    void BeginDrag(const QPoint& origin, int threshold);

    static FileListing ListFiles(const QString& directory, const QString& mask);

signals:
    // A mouse press, after it has selected the entry under the pointer. The second press of a
    // double-click is reported too, once the double-click has been handled.
    void MousePressed(Qt::MouseButton button, QPoint position);
    void DoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void ShowProblem();

    QString directory_;
    QString mask_ = QStringLiteral("*.*");
    QString problem_;
    bool drag_armed_ = false;
    QPoint drag_origin_;
    int drag_threshold_ = 0;
};

}  // namespace kelmarin
