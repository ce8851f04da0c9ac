// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/plot_saving.h"

#include <qcustomplot.h>
#include <QFile>
#include <QFileDialog>
#include <stdexcept>

#include "engine/output_file.h"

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

QString ChoosePictureName(QWidget* parent) {
    const QString png_filter = QStringLiteral("PNG picture (*.png)");
    const QString pdf_filter = QStringLiteral("PDF document (*.pdf)");
    QString filter;
    QString name =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save the plot"), QString(),
                                     png_filter + QStringLiteral(";;") + pdf_filter, &filter);
    // A name typed without its ending gets the chosen kind's.
    if (!name.isEmpty() && !name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        !name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name += filter == pdf_filter ? QStringLiteral(".pdf") : QStringLiteral(".png");
    }
    return name;
}

}  // namespace kelmarin
