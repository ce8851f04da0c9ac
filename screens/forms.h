// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's four windows and the whole flow between them, in one place, so that no window
// has to know another.

#include <memory>

#include "engine/analysis_settings.h"
#include "engine/engine_state.h"

class QString;

namespace kelmarin {

class TFileScreen;
class TReviewScreen;
class TListFileForm;
class TAnalysisInput;

// The program's four windows and the flow between them, alive as long as this object. The
// windows are created hidden, in the order FileScreen (the main window), ReviewScreen,
// ListFileForm, AnalysisInput. None of them knows another: each says by a signal what the user
// asked of the others, and this object answers, moving the windows from one state of the flow
// to the next and handing each the typed values it needs. The windows are destroyed last
// created first, once a run still going has stopped: its lines go to ReviewScreen.
class Forms {
public:
    // The file selection screen opens in `start_directory`, or in the working directory.
    explicit Forms(const QString& start_directory);
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

private:
    // The analysis state exists once in the program: RUN stays disabled while a run uses it.
    // Declared first, it outlives the windows.
    std::unique_ptr<EngineState> engine_state_;

public:
    std::unique_ptr<TFileScreen> FileScreen;
    std::unique_ptr<TReviewScreen> ReviewScreen;
    std::unique_ptr<TListFileForm> ListFileForm;
    std::unique_ptr<TAnalysisInput> AnalysisInput;

private:
    void ConnectFlow();
    // What RUN takes: the settings screen's texts, the shown directory and the chosen names.
    AnalysisSettings RunSettings() const;
    void ViewFile(const QString& directory, const QString& name);
};

}  // namespace kelmarin
