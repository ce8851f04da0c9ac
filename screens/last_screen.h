// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review screen (TReviewScreen), which starts a run and lists its results, and the run's
// worker (TRedDog), which runs the batch on a thread of its own.

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/analysis_settings.h"
#include "engine/batch_run.h"
#include "engine/engine_state.h"
#include "engine/protected_files.h"
#include "engine/run_environment.h"
#include "framework/form.h"
#include "plots/profile_window.h"
#include "plots/run_selection.h"
#include "screens/result_hand_over.h"
#include "screens/result_list.h"
#include "screens/results_window.h"
#include "screens/run_history.h"
#include "screens/scan_plot_window.h"

namespace kelmarin {

// The worker of one run, on a thread of its own from construction to destruction. Its result
// lines and its end reach the review screen through the screen's ResultHandOver; it never
// touches a widget. Terminate asks the run to stop before its next file; destroying the worker
// asks the same and waits for its thread.
class TRedDog {
public:
    // `results` and `engine_state` outlive the worker.
    TRedDog(ResultHandOver& results, EngineState& engine_state, RunSettings settings,
            RunEnvironment environment);

    void Terminate() { thread_.request_stop(); }
    bool Terminated() const { return thread_.get_stop_token().stop_requested(); }

private:
    static void Execute(std::stop_token stop, ResultHandOver& results, EngineState& engine_state,
                        const RunSettings& settings, RunEnvironment environment);

    std::jthread thread_;
};

// The review screen, last in the flow: shows the chosen settings and files, starts the run and
// lists its results. A double-click on a file's name or result line plots that file as its run
// analysed it; once a run has completed a sample, ShowProfile opens the run's profile and
// ShowResults its table. Peak rows that a run cannot measure as set are named above the result
// list, with the reason.
//
// Each control keeps the program's own name as its object name, which the tests and assistive
// tools find it by:
//
//   object name       member              role
//   Panel1            results_panel_      the settings shown and the result list
//   Label1            info_heading_       "Get the following information:"
//   Panel2            files_panel_        the files of the run
//   Label2            files_heading_      "For the following files:"
//   BitBtn1           start_over_button_  Start Over
//   Run               run_button_         RUN
//   ListBox1          file_list_          the files chosen, appended by each Next
//   Label4            replicates_label_   "Number of Replicates:"
//   number_Replicates replicates_value_   the replicates, as typed
//   Label5            omit_label_         "Omitting first x scan(s)"
//   Omit_First        omit_value_         the scans omitted, as typed
//   Label6            smoothing_label_    "Moving average smoothing, using"
//   Smoothing_Num     points_value_       the points, 2h + 1
//   Label7            points_label_       "points."
//   EndProgram        exit_button_        EXIT
//   Memo1             result_memo_        the result lines
//   ShowProfile       profile_button_     Profile, beside EXIT
//   ShowResults       results_button_     Results, beside Profile
//   PeakProblems      problems_box_       the peak rows not measured as set, over Memo1; hidden
//                                         while there are none
class TReviewScreen : public Form {
    Q_OBJECT

public:
    // What RUN takes: every setting, the directory and the files, as they stand at that moment.
    using SettingsSource = std::function<AnalysisSettings()>;

    // A run analyses with `engine_state`, which outlives this screen, and takes its settings
    // from `settings`.
    TReviewScreen(EngineState& engine_state, SettingsSource settings);

    void RunClick(QObject* sender);
    void EndProgramClick(QObject* sender);
    void StartOverClick(QObject* sender);
    void ShowProfileClick(QObject* sender);
    void ShowResultsClick(QObject* sender);
    // A double-click on a name of ListBox1 plots the file of that name in the latest run; on a
    // line of Memo1, after the double-click has selected its word as ever, the file of that
    // result line in its own run. Anything else (a name the latest run did not list, the title,
    // " ", "Job Complete", text the user typed) does nothing.
    void ListBox1DblClick(QObject* sender, const QString& name);
    void Memo1DblClick(QObject* sender);

    // What Next of the settings screen writes here: the three values, as texts, and the chosen
    // files, appended to the list.
    void ShowChoices(const QString& replicates, const QString& omit, const QString& points,
                     const QStringList& files);

    // From RUN until this screen has handled the run's end.
    bool RunInProgress() const { return worker_ != nullptr; }
    // A run is in progress and has been asked to stop.
    bool RunStopRequested() const { return worker_ != nullptr && worker_->Terminated(); }
    // Asks a run in progress to stop and waits until it has, for the end of the program; the
    // lines it handed over are in Memo1 afterwards.
    void StopRun();
    // The worker's last word, on this thread: Memo1 gets every line first, then RUN may be
    // pressed again.
    void RunEnded();

    // For tests: the next RUN's worker calls `before_file` before each file (see
    // RunEnvironment::before_file), so that a test can hold the run at a point it chooses. The
    // program never sets it.
    void HookNextRun(std::function<void(int)> before_file);

    ResultHandOver& Results() { return results_; }
    // The windows the double-clicks and ShowProfile open, once they have been opened.
    ScanPlotWindow* ScanPlot() const { return scan_plot_.get(); }
    ProfileWindow* Profile() const { return profile_.get(); }
    ResultsWindow* ResultsTable() const { return results_window_.get(); }

signals:
    // Start Over, once this window has closed: back to the file selection screen.
    void StartOverAsked();
    // EXIT, once this window has closed and its run has been asked to stop: the program ends.
    void ExitAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateProblemsBox();
    // Names the peak rows and calibrations that cannot be taken as set, one a line.
    void ShowSettingProblems(const std::vector<std::string>& problems);
    ProtectedFiles FilesOfLatestRun() const;
    void PlotRunFile(const std::optional<RunFile>& file);
    // The records of a run that has ended: the profile and the results table show them when it
    // completed a sample.
    void KeepRun(bool completed, std::vector<FileRecord> records);

    QFrame* results_panel_;
    QLabel* info_heading_;
    QFrame* files_panel_;
    QLabel* files_heading_;
    QPushButton* start_over_button_;
    QPushButton* run_button_;
    QListWidget* file_list_;
    QLabel* replicates_label_;
    QLabel* replicates_value_;
    QLabel* omit_label_;
    QLabel* omit_value_;
    QLabel* smoothing_label_;
    QLabel* points_value_;
    QLabel* points_label_;
    QPushButton* exit_button_;
    QPlainTextEdit* result_memo_;
    QPushButton* profile_button_;
    QPushButton* results_button_;
    QPlainTextEdit* problems_box_;

    EngineState& engine_state_;
    SettingsSource settings_;
    ResultHandOver results_;
    // Memo1's lines, as the hand-over brings them; a child of Memo1.
    ResultList* result_list_;
    std::function<void(int)> next_run_hook_;
    RunHistory runs_;
    // Of the latest run to end, when it completed a sample: the record of every file, and the
    // directory it read them from.
    std::shared_ptr<const std::vector<FileRecord>> run_records_;
    QString run_directory_;
    // What the profile and the results table of that run leave out, the one choice both show;
    // it outlives them.
    RunSelection selection_;
    std::unique_ptr<ScanPlotWindow> scan_plot_;
    std::unique_ptr<ProfileWindow> profile_;
    std::unique_ptr<ResultsWindow> results_window_;
    // The worker of the latest RUN, until the screen has handled its end. The last member, it
    // is stopped and joined before anything it uses goes, the hand-over among them.
    std::unique_ptr<TRedDog> worker_;
};

}  // namespace kelmarin
