// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

#include "engine/number_text.h"
#include "framework/file_name_text.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

const QSize TextOnly(368, 421);
const QRect PlotPlace(376, 8, 512, 405);
const QSize WithPlot(PlotPlace.right() + 1 + 8, TextOnly.height());

QByteArray PathBytes(const QString& directory, const QString& name) {
    return FileNameBytes(directory) + '/' + FileNameBytes(name);
}

}  // namespace

TListFileForm::TListFileForm() {
    setObjectName(QStringLiteral("ListFileForm"));
    setWindowTitle(QStringLiteral("Kelmarin File Viewer"));
    resize(368, 421);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetType(this, SansSerif(11), Qt::black);

    Bevel1 = Place<QFrame>(this, "Bevel1", {0, 0, 368, 44});
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Title1 = PlaceLabel(this, "Title1", QStringLiteral("File Check :"), {8, 12, 100, 20});
    FileName =
        Place<QLineEdit>(this, "FileName", {110, 10, 150, 24}, QStringLiteral("File Check :"));
    ReturnFileList =
        PlaceButton(this, "ReturnFileList", QStringLiteral("RETURN"), {272, 8, 88, 28});
    OutBox = Place<QPlainTextEdit>(this, "OutBox", {0, 44, 368, 377}, QStringLiteral("File text"));

    SetType(Title1, Garamond(16, true), Qt::black);
    SetType(FileName, Garamond(16, true), Qt::yellow);
    QPalette caption = FileName->palette();
    caption.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Highlight));
    FileName->setPalette(caption);
    SetType(ReturnFileList, Garamond(13, true), Qt::red);
    SetType(OutBox, SansSerif(11), Qt::black);
    OutBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    OutBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Title1->setBuddy(FileName);
    PlotPanel = Place<ScanFilePanel>(this, "PlotPanel", PlotPlace);
    PlotPanel->hide();

    Bind(ReturnFileList, &QPushButton::clicked, this, &TListFileForm::ReturnFileListClick);
}

void TListFileForm::ReturnFileListClick(QObject*) {
    CloseForm();
}

void TListFileForm::LoadFile(const QString& directory, const QString& name) {
    // Opened by its bytes: QFile would turn a name that is not UTF-8 into another name.
    const QByteArray path = PathBytes(directory, name);
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (descriptor < 0 ||
        !file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0) ::close(descriptor);
        throw std::runtime_error("Cannot open file " + name.toStdString());
    }
    if (file.size() > Capacity) throw std::runtime_error("Text exceeds memo capacity");
    const QByteArray bytes = file.read(Capacity + 1);
    if (bytes.size() > Capacity) throw std::runtime_error("Text exceeds memo capacity");
    // Bytes that are not UTF-8 show as replacement characters.
    QString text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    OutBox->setPlainText(text);
}

void TListFileForm::ShowScanPlot(const QString& directory, const QString& name,
                                 const AnalysisSettings& settings) {
    ShowPlotPanel(PlotPanel->ShowFile(PathBytes(directory, name).toStdString(), settings,
                                      UserDecimalSeparator()));
}

// The window grows to the right for the plot and shrinks back without it; one that would then
// reach beyond the screen moves left as far as it must.
void TListFileForm::ShowPlotPanel(bool shown) {
    PlotPanel->setVisible(shown);
    resize(shown ? WithPlot : TextOnly);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !shown) return;
    const QRect room = screen->availableGeometry();
    const int overhang = frameGeometry().right() - room.right();
    if (overhang > 0) move(std::max(room.left(), x() - overhang), y());
}

}  // namespace kelmarin
