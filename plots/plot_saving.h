// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plot written as a PNG or PDF picture of a fixed size, the dialog that asks for its name, and
// the name a scan's picture is offered under.

#include <QString>
#include <functional>

class QCustomPlot;
class QWidget;

namespace kelmarin {

// The picture's width and height in pixels (PNG) or points (PDF), whatever the window's size.
inline constexpr int PictureWidth = 1000;
inline constexpr int PictureHeight = 650;

// Writes the plot as a PNG or PDF picture, by the ending of `path` (".png" or ".pdf", in any
// letter case). Raises std::runtime_error naming the file and why it could not be written.
void SavePlot(QCustomPlot& plot, const QString& path);

// Asks for the name of the picture to save; an empty name when the user cancels.
using PictureNameChooser = std::function<QString(QWidget* parent)>;
// The save dialog, offering PNG and PDF, opening at `suggested`; a name typed without an ending
// gets that of the kind chosen.
QString ChoosePictureName(QWidget* parent, const QString& suggested);

// The name a picture of the file `file` is offered under: beside it, its name with ".png" in
// place of its ending ("st01_r1.txt" gives "st01_r1.png").
QString PictureNameBeside(const QString& file);

}  // namespace kelmarin
