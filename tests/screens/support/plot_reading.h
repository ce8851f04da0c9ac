// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the plots in the windows show, read back from their parts (named in plots/scan_plot.h
// and plots/profile_plot.h) as a reader of the reports would write it, so that a suite compares
// it with the reports' words.

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace kelmarin {
class ProfilePlot;
class ScanPlot;
}  // namespace kelmarin

namespace kelmarin::test_support {

struct ScanPlotReading {
    // Both markers were drawn; the numbers below are theirs.
    bool markers = false;
    // The minimum's and the maximum's potentials, as the Vi and Vf columns write them, and the
    // difference of their currents, as the O2 column does.
    QString vi;
    QString vf;
    QString o2;
    QString peak_label;
    // The status heading, and the status flags it names ("OK", "-Vf", ...).
    QString status_heading;
    QString status;
    // What stands instead of the measurement, and how many raw points are drawn.
    QString message;
    int points = 0;

    // The measured part in one line, for comparing a plot with a summary line.
    QString Measured() const {
        return QStringList{vi, vf, o2, peak_label, status}.join(QStringLiteral(" | "));
    }
};

ScanPlotReading ReadScanPlot(const ScanPlot& plot);

// The measured part of a plot that shows a file's line of the summary report.
ScanPlotReading ReadingOfSummaryLine(const std::string& line);

struct ProfileReading {
    // (position, value) of each average and of each kept replicate, along the sample axis.
    std::vector<std::pair<double, double>> averages;
    std::vector<std::pair<double, double>> replicates;
    std::vector<double> errors;
    QString title;
};

ProfileReading ReadProfilePlot(const ProfilePlot& plot);

// The lines of a report, without their CR LF.
QStringList ReportLines(const std::string& report);
// The summary report's line of the scan labelled `label`, or an empty text.
std::string SummaryLineOf(const std::string& summary, const std::string& label);

}  // namespace kelmarin::test_support
