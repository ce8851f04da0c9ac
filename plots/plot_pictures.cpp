// SPDX-License-Identifier: GPL-3.0-or-later
#include "plots/plot_pictures.h"

#include <QApplication>
#include <QBuffer>
#include <cstdio>
#include <stdexcept>

#include "plots/plot_saving.h"
#include "plots/profile_plot.h"
#include "plots/scan_plot.h"

namespace kelmarin {
namespace {

// Qt's notes on the environment it starts in (no runtime directory, no display) are no concern
// of a program that only draws pictures; its errors still reach standard error.
void ErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

std::unique_ptr<QApplication> StartQt() {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    // Whatever display there may be: pictures for files need none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(ErrorsOnly);
    static int argc = 1;
    static char name[] = "kelmarin";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

std::string Png(QCustomPlot& plot) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!plot.toPixmap(PictureWidth, PictureHeight).save(&buffer, "PNG")) {
        throw std::runtime_error("the picture could not be drawn as PNG");
    }
    return bytes.toStdString();
}

}  // namespace

struct PlotPictures::Parts {
    std::unique_ptr<QApplication> application = StartQt();
    ScanPlot scan_plot;
    ProfilePlot profile_plot;
};

PlotPictures::PlotPictures() : parts_(std::make_unique<Parts>()) {}

PlotPictures::~PlotPictures() = default;

std::string PlotPictures::ScanPng(const ScanAnalysis& analysis) {
    parts_->scan_plot.ShowAnalysis(analysis);
    return Png(parts_->scan_plot);
}

std::string PlotPictures::ProfilePng(const std::vector<FileRecord>& records,
                                     const ProfileChoice& choice) {
    parts_->profile_plot.ShowProfile(ProfileOfRun(records, choice), ProfileView{});
    return Png(parts_->profile_plot);
}

std::string PlotPictures::ProfilePng(const std::vector<FileRecord>& records,
                                     std::string_view analyte, const ProfileChoice& choice) {
    parts_->profile_plot.ShowProfile(ProfileOf(records, analyte, choice), ProfileView{});
    return Png(parts_->profile_plot);
}

}  // namespace kelmarin
