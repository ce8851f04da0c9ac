// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QString;

namespace kelmarin {

class TFileScreen;
class TReviewScreen;
class TListFileForm;
class TAnalysisInput;

// The program's four windows and the state the screens share, alive as long as this object. The
// windows are created hidden, in the order FileScreen (the main window), ReviewScreen,
// ListFileForm, AnalysisInput; each form reaches the others through this object. They are
// destroyed last created first, once a run still going has stopped: its lines go to ReviewScreen.
class Forms {
public:
    // The file selection screen opens in `start_directory`, or in the working directory.
    explicit Forms(const QString& start_directory);
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    std::unique_ptr<TFileScreen> FileScreen;
    std::unique_ptr<TReviewScreen> ReviewScreen;
    std::unique_ptr<TListFileForm> ListFileForm;
    std::unique_ptr<TAnalysisInput> AnalysisInput;

    // Set when a viewer opened by a double-click has closed; the double-click's own press report
    // on the file list clears it and starts no drag.
    bool JustDoubleClicked = false;
};

}  // namespace kelmarin
