// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/file_list_box.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "framework/drag_data.h"
#include "framework/file_name_text.h"

namespace kelmarin {
namespace {

// "*.*" means every file, with or without a dot in its name.
bool Matches(const QString& name, const QString& mask) {
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*")) return true;
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask),
                                     QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

}  // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
}

// Read with the system's own calls rather than QDir, which passes over names that are not
// UTF-8; those are files of the directory like any other. A directory that fails part way gives
// no names: a partial list would look whole to "Add All Files".
FileListing FileListBox::ListFiles(const QString& directory, const QString& mask) {
    namespace fs = std::filesystem;
    FileListing listing;
    std::error_code error;
    // As with QDir, no directory means the working directory.
    const fs::path path(directory.isEmpty() ? std::string(".")
                                            : FileNameBytes(directory).toStdString());
    for (fs::directory_iterator entries(path, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string bytes = entries->path().filename().native();
        std::error_code ignored;
        if (bytes.starts_with('.') || !entries->is_regular_file(ignored)) continue;
        const QString name = FileNameText(QByteArray::fromStdString(bytes));
        if (Matches(name, mask)) listing.names << name;
    }
    if (error) return {{}, QString::fromLocal8Bit(error.message())};
    std::sort(listing.names.begin(), listing.names.end(), [](const QString& a, const QString& b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return listing;
}

void FileListBox::SetDirectory(const QString& directory) {
    directory_ = directory;
    Refill();
}

void FileListBox::SetMask(const QString& mask) {
    mask_ = mask;
    Refill();
}

void FileListBox::Refill() {
    clear();
    FileListing listing = ListFiles(directory_, mask_);
    problem_ = listing.problem;
    if (problem_.isEmpty()) {
        addItems(listing.names);
        setAccessibleDescription(QString());
        setWordWrap(false);
    } else {
        ShowProblem();
    }
    setCurrentRow(-1);
}

// Said in the list itself, where the files would be, so that it is seen without a box on every
// click and read out with the list.
void FileListBox::ShowProblem() {
    const QString notice = QStringLiteral("Cannot read this directory: ") + problem_;
    auto* item = new QListWidgetItem(notice, this);
    item->setFlags(Qt::NoItemFlags);
    QFont italic = font();
    italic.setItalic(true);
    item->setFont(italic);
    item->setForeground(palette().color(QPalette::PlaceholderText));
    // The list is narrower than the notice; names are never wrapped.
    setWordWrap(true);
    setAccessibleDescription(notice);
}

QStringList FileListBox::Names() const {
    if (!problem_.isEmpty()) return {};
    QStringList names;
    for (int i = 0; i < count(); ++i) names << item(i)->text();
    return names;
}

QString FileListBox::SelectedName() const {
    const int row = currentRow();
    if (row < 0 || row >= count() || !item(row)->isSelected()) {
        throw std::out_of_range("List index out of bounds (-1)");
    }
    return item(row)->text();
}

int FileListBox::IndexAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    return index.isValid() ? index.row() : -1;
}

void FileListBox::BeginDrag(const QPoint& origin, int threshold) {
    drag_armed_ = true;
    drag_origin_ = origin;
    drag_threshold_ = threshold;
}

void FileListBox::mousePressEvent(QMouseEvent* event) {
    drag_armed_ = false;
    QListWidget::mousePressEvent(event);
    emit MousePressed(event->button(), event->position().toPoint());
}

void FileListBox::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_armed_ || !(event->buttons() & Qt::LeftButton)) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - drag_origin_;
    if (std::abs(moved.x()) < drag_threshold_ && std::abs(moved.y()) < drag_threshold_) return;
    drag_armed_ = false;
    if (currentItem() == nullptr) return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(FileNameMimeType), FileNameBytes(currentItem()->text()));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

void FileListBox::mouseReleaseEvent(QMouseEvent* event) {
    drag_armed_ = false;
    QListWidget::mouseReleaseEvent(event);
}

// The entry the user picks is always the selected one; a Ctrl-click does not unselect it.
QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    if (index.isValid()) return QItemSelectionModel::ClearAndSelect;
    return QListWidget::selectionCommand(index, event);
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    drag_armed_ = false;
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
    emit MousePressed(event->button(), event->position().toPoint());
}

}  // namespace kelmarin
