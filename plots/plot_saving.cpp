// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/plot_saving.h"

#include <qcustomplot.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "engine/output_file.h"
#include "plots/save_dialog.h"

namespace kelmarin {
namespace {

[[noreturn]] void Fail(const QString& path, const QString& why) {
    throw std::runtime_error(
        QStringLiteral("Cannot save the picture '%1': %2").arg(path, why).toStdString());
}

[[noreturn]] void Fail(const QString& path, const std::string& why) {
    Fail(path, QString::fromLocal8Bit(why));
}

}  // namespace

void SavePlot(QCustomPlot& plot, const QString& path) {
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    if (!png && !pdf) Fail(path, QStringLiteral("the name must end in .png or .pdf"));
    // QCustomPlot writes only to a named file: it gets the temporary one, which replaces what
    // stands at `path` only once the picture is whole.
    OutputFile file("picture");
    if (!file.Open(QFile::encodeName(path).toStdString())) Fail(path, file.Reason());
    const QString temporary = QFile::decodeName(QByteArray::fromStdString(file.TemporaryPath()));
    const bool saved = png ? plot.savePng(temporary, PictureWidth, PictureHeight)
                           : plot.savePdf(temporary, PictureWidth, PictureHeight);
    if (!saved) Fail(path, QStringLiteral("the picture could not be written"));
    if (!file.Commit()) Fail(path, file.Reason());
}

QString ChoosePictureName(QWidget* parent, const QString& suggested) {
    return AskSaveName(parent, QStringLiteral("Save the plot"), suggested,
                       {{QStringLiteral("PNG picture (*.png)"), QStringLiteral("png")},
                        {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("pdf")}});
}

QString PictureNameBeside(const QString& file) {
    const QFileInfo info(file);
    // A name that is all ending (".scan") keeps it: it would otherwise be ".png", a hidden file.
    const QString base =
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".png"));
}

}  // namespace kelmarin
