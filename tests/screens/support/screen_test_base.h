// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The base of the screen suites' test classes: the set-up and tear-down they share. QtTest calls
// the slots below on the suite's object as its own; a suite that needs more declares the slot
// again and calls the base's from it. They are the base's only slots, and protected: QtTest runs
// every private slot it finds as a case, the inherited ones included.

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "tests/screens/support/modal_watch.h"
#include "tests/support/temp_dir.h"

namespace kelmarin {
class Forms;
class TAnalysisInput;
class TFileScreen;
class TListFileForm;
class TReviewScreen;
}  // namespace kelmarin

namespace kelmarin::test_support {

class ScreenTestBase : public QObject {
    Q_OBJECT

protected:
    // When the program's windows are made and closed.
    enum class Windows {
        // Made before each case and closed after it, with an exit request the case left behind
        // forgotten: no case meets what another left in the windows.
        PerCase,
        // Made by the suite itself, through OpenWindows, when its cases need them: once where
        // they follow one another as a user would, never where each runs the whole program.
        // Closed after the last case if the suite left them open.
        BySuite,
    };
    // Who closes the modal windows a case's handlers open.
    enum class Modals {
        // A ModalWatch for each case closes them as their user would; Boxes() has what the
        // message boxes said.
        ClosedForEachCase,
        // The cases watch for them themselves: a second watch would race theirs for the window.
        LeftToTheCases,
    };

    explicit ScreenTestBase(Windows windows = Windows::PerCase,
                            Modals modals = Modals::ClosedForEachCase);
    ~ScreenTestBase() override;

    // Makes the program's windows, hidden as at start-up, the file selection screen opening in
    // the working directory or in `start_directory`.
    void OpenWindows();
    void OpenWindows(const QString& start_directory);
    // Closes them as the program does on its way out: a run still going stops, then they go.
    void CloseWindows();

    TFileScreen& Files() const;
    TAnalysisInput& Settings() const;
    TReviewScreen& Review() const;
    TListFileForm& Viewer() const;

    // The case's watch over modal windows.
    ModalWatch& Boxes() const;
    // Hands every modal window to `act` from now on, instead of the watch before.
    void WatchBoxes(std::function<void(QWidget*)> act = CloseModal);
    // Ends the watch, so that a case's own watch is the only one.
    void StopWatchingBoxes();

    // A directory for the cases' files, made at first use and removed after the windows close:
    // after each case with Windows::PerCase, after the last case otherwise.
    const TempDir& Directory() const;

protected slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    Windows windows_;
    Modals modals_;
    std::unique_ptr<Forms> forms_;
    std::unique_ptr<ModalWatch> boxes_;
    mutable std::optional<TempDir> directory_;
};

}  // namespace kelmarin::test_support
