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
#include <utility>

#include "engine/number_text.h"
#include "engine/run_settings.h"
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

TListFileForm::TListFileForm() : text_places_(TextOnly), plot_places_(WithPlot) {
    setObjectName(QStringLiteral("ListFileForm"));
    setWindowTitle(QStringLiteral("Kelmarin File Viewer"));
    resize(TextOnly);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    SetType(this, SansSerif(11), Qt::black);

    title_bar_ = Place<QFrame>(this, "Bevel1", {0, 0, 368, 44});
    title_bar_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    title_label_ = PlaceLabel(this, "Title1", QStringLiteral("File Check :"), {8, 12, 100, 20});
    file_name_edit_ =
        Place<QLineEdit>(this, "FileName", {110, 10, 150, 24}, QStringLiteral("File Check :"));
    return_button_ =
        PlaceButton(this, "ReturnFileList", QStringLiteral("RETURN"), {272, 8, 88, 28});
    text_box_ =
        Place<QPlainTextEdit>(this, "OutBox", {0, 44, 368, 377}, QStringLiteral("File text"));

    SetType(title_label_, Garamond(16, true), Qt::black);
    SetType(file_name_edit_, Garamond(16, true), Qt::yellow);
    QPalette caption = file_name_edit_->palette();
    caption.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Highlight));
    file_name_edit_->setPalette(caption);
    SetType(return_button_, Garamond(13, true), Qt::red);
    SetType(text_box_, SansSerif(11), Qt::black);
    text_box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    title_label_->setBuddy(file_name_edit_);
    plot_panel_ = Place<ScanFilePanel>(this, "PlotPanel", PlotPlace);
    plot_panel_->hide();
    MakeGrowingPlaces();

    Bind(return_button_, &QPushButton::clicked, this, &TListFileForm::ReturnFileListClick);
}

// The header row widens with the text: the name's box takes the width, RETURN stays at its
// right. With the plot, the text takes a third of the extra width and the plot the rest.
void TListFileForm::MakeGrowingPlaces() {
    using Share = GrowingPlaces::Share;
    const int all = GrowingPlaces::Parts;
    for (const auto& [places, text] :
         {std::pair{&text_places_, all}, std::pair{&plot_places_, all / 3}}) {
        places->Add(title_bar_, Share{0, 0, text, 0});
        places->Add(file_name_edit_, Share{0, 0, text, 0});
        places->Add(return_button_, Share{text, 0, 0, 0});
        places->Add(text_box_, Share{0, 0, text, all});
    }
    plot_places_.Add(plot_panel_, Share{all / 3, 0, all - all / 3, all});
}

void TListFileForm::Arrange() {
    (plot_shown_ ? plot_places_ : text_places_).Arrange(size());
}

void TListFileForm::resizeEvent(QResizeEvent* event) {
    Arrange();
    Form::resizeEvent(event);
}

void TListFileForm::ReturnFileListClick(QObject*) {
    CloseForm();
}

void TListFileForm::Open(const QString& directory, const QString& name,
                         const AnalysisSettings& settings) {
    file_name_edit_->setText(name);
    LoadFile(directory, name);
    ShowScanPlot(directory, name, settings);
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
    text_box_->setPlainText(text);
}

void TListFileForm::ShowScanPlot(const QString& directory, const QString& name,
                                 const AnalysisSettings& settings) {
    ShowPlotPanel(plot_panel_->ShowFile(PathBytes(directory, name).toStdString(),
                                        ConvertRunSettings(settings, UserDecimalSeparator())));
}

// The window grows to the right for the plot and shrinks back without it; one that would then
// reach beyond the screen moves left as far as it must.
void TListFileForm::ShowPlotPanel(bool shown) {
    plot_shown_ = shown;
    plot_panel_->setVisible(shown);
    resize(shown ? WithPlot : TextOnly);
    // A hidden window gets its resize event only when it is shown.
    Arrange();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || !shown) return;
    const QRect room = screen->availableGeometry();
    const int overhang = frameGeometry().right() - room.right();
    if (overhang > 0) move(std::max(room.left(), x() - overhang), y());
}

}  // namespace kelmarin
