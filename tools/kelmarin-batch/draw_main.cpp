// SPDX-License-Identifier: GPL-3.0-or-later
// kelmarin-batch-draw: draws scan pictures for a run of kelmarin-batch --plots with more than
// one job, which starts it with a socket on DrawingSocket (see drawing_processes.h). Not a
// program for users: it has no options and says nothing but Qt's errors.
#include <csignal>
#include <string>

#include "engine/scan_analysis.h"
#include "plots/plot_pictures.h"
#include "tools/kelmarin-batch/drawing_processes.h"

int main() {
    // A stop typed at the terminal reaches the whole process group: the run stops between two
    // files and still wants the pictures it has handed out. The run starts this program with
    // both signals blocked, which covers the time before this line.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    // Qt starts before the first picture comes: its start-up overlaps the run's sending it.
    kelmarin::PlotPictures pictures;
    return kelmarin::ServeDrawings(
        kelmarin::DrawingSocket,
        [&](const kelmarin::ScanAnalysis& analysis) { return pictures.ScanPng(analysis); });
}
