// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
#include "engine/run_environment.h"
#include "framework/form.h"
#include "plots/profile_window.h"
#include "screens/result_hand_over.h"
#include "screens/run_history.h"
#include "screens/scan_plot_window.h"

namespace kelmarin {

class Forms;

// The worker of one run, on a thread of its own from construction to destruction. Its result
// lines and its end reach the review screen through the screen's ResultHandOver; it never
// touches a widget. Terminate asks the run to stop before its next file; destroying the worker
// asks the same and waits for its thread.
class TRedDog {
public:
    // `results` outlives the worker.
    TRedDog(ResultHandOver& results, AnalysisSettings settings, RunEnvironment environment);

    void Terminate() { thread_.request_stop(); }
    bool Terminated() const { return thread_.get_stop_token().stop_requested(); }

private:
    static void Execute(std::stop_token stop, ResultHandOver& results,
                        const AnalysisSettings& settings, RunEnvironment environment);

    std::jthread thread_;
};

// The review screen, last in the flow: shows the chosen settings and files, starts the run and
// lists its results. A double-click on a file's name or result line plots that file as its run
// analysed it; once a run has completed a sample, ShowProfile opens the run's profile.
class TReviewScreen : public Form {
    Q_OBJECT

public:
    explicit TReviewScreen(Forms& forms);

    QFrame* Panel1;
    QLabel* Label1;
    QFrame* Panel2;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* Run;
    QListWidget* ListBox1;
    QLabel* Label4;
    QLabel* number_Replicates;
    QLabel* Label5;
    QLabel* Omit_First;
    QLabel* Label6;
    QLabel* Smoothing_Num;
    QLabel* Label7;
    QPushButton* EndProgram;
    QPlainTextEdit* Memo1;
    // Added beside EXIT, in space the window had free.
    QPushButton* ShowProfile;
    // The worker of the latest RUN, until the screen has handled its end. A member, it is
    // stopped and joined before the window's children go, the hand-over among them.
    std::unique_ptr<TRedDog> Worker;

    void FormShow(QObject* sender);
    void RunClick(QObject* sender);
    void EndProgramClick(QObject* sender);
    void StartOverClick(QObject* sender);
    void ShowProfileClick(QObject* sender);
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
    bool RunInProgress() const { return Worker != nullptr; }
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

    ResultHandOver& Results() { return *results_; }
    // The windows the double-clicks and ShowProfile open, once they have been opened.
    ScanPlotWindow* ScanPlot() const { return scan_plot_.get(); }
    ProfileWindow* Profile() const { return profile_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    AnalysisSettings TakeSettings() const;
    void PlotRunFile(const std::optional<RunFile>& file);
    // The records of a run that has ended: the profile shows them when it completed a sample.
    void KeepProfile(bool completed, std::vector<FileRecord> records);

    Forms& forms_;
    ResultHandOver* results_;
    std::function<void(int)> next_run_hook_;
    RunHistory runs_;
    // Of the latest run to end, the records of the files that completed a sample, when it
    // completed.
    std::vector<FileRecord> profile_records_;
    std::unique_ptr<ScanPlotWindow> scan_plot_;
    std::unique_ptr<ProfileWindow> profile_;
};

}  // namespace kelmarin
