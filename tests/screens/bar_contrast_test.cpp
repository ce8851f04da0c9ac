// SPDX-License-Identifier: GPL-3.0-or-later
// The white labels of the file selection screen's bar, read back from the pixels the screen
// draws under a real X server: each label's lightest text pixel against the bar's fill must
// reach a contrast ratio of 4.5:1, the least that small type can be read by.

#include <QImage>
#include <QLabel>
#include <QtTest>
#include <cmath>
#include <map>
#include <memory>

#include "screens/file_manager.h"
#include "screens/forms.h"
#include "tests/screens/support/screen_controls.h"
#include "tests/screens/support/screen_suite.h"

using namespace kelmarin;
using kelmarin::test_support::HangBoundMs;

namespace {

// The relative luminance of an sRGB colour, from its linearised channels.
double Luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b) {
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// What a reader sees of a label: the colour most of its area holds is the ground; the pixel
// that stands out most from it is the core of a stroke of its text.
struct Reading {
    QRgb ground = 0;
    QRgb text = 0;
};

Reading Read(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    }
    Reading reading;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            reading.ground = colour;
        }
    }
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        const double ratio = ContrastRatio(colour, reading.ground);
        if (ratio > best) {
            best = ratio;
            reading.text = colour;
        }
    }
    return reading;
}

}  // namespace

class BarContrastTest : public QObject {
    Q_OBJECT

private slots:
    void whiteLabelsStandOutFromTheBar_data();
    void whiteLabelsStandOutFromTheBar();
};

void BarContrastTest::whiteLabelsStandOutFromTheBar_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("Drives:") << QStringLiteral("Label5");
    QTest::newRow("File Filter:") << QStringLiteral("Label6");
}

void BarContrastTest::whiteLabelsStandOutFromTheBar() {
    QFETCH(QString, label);
    const Forms forms;
    TFileScreen& files = *forms.FileScreen;
    files.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&files, HangBoundMs));
    const QFrame* bar = Panel1(files);
    const auto* text = bar->findChild<QLabel*>(label);
    QVERIFY(text != nullptr);
    QVERIFY(!text->text().isEmpty());

    // The bar as the screen paints it, its labels included, at one device pixel a pixel.
    QImage image = files.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    const QRect area = QRect(text->mapTo(&files, QPoint(0, 0)), text->size());
    const QRect pixels(
        QPoint(int(area.left() * scale), int(area.top() * scale)),
        QPoint(int((area.right() + 1) * scale) - 1, int((area.bottom() + 1) * scale) - 1));
    const Reading reading = Read(image, pixels);
    const double ratio = ContrastRatio(reading.text, reading.ground);
    qInfo("%s: text %s on %s, contrast %.2f:1", qPrintable(label),
          qPrintable(QColor(reading.text).name()), qPrintable(QColor(reading.ground).name()),
          ratio);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(ratio, 0, 'f', 2)));
}

KELMARIN_SCREEN_TEST_MAIN(BarContrastTest)

#include "bar_contrast_test.moc"
