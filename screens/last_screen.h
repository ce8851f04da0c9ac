#pragma once

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "engine/analysis_settings.h"
#include "engine/run_environment.h"
#include "framework/form.h"
#include "framework/thread.h"
#include "screens/result_hand_over.h"

namespace kelmarin {

class TReviewScreen;

// The worker of one run: created suspended, deletes itself when the run ends, runs one step
// above normal priority and starts as the last step of its construction. Its result lines and
// its end reach the review screen through the screen's ResultHandOver; it never touches a
// widget. A stop request ends the run before its next file.
class TRedDog : public Thread {
    Q_OBJECT

public:
    TRedDog(TReviewScreen* screen, AnalysisSettings settings, RunEnvironment environment);

protected:
    void Execute() override;

private:
    AnalysisSettings settings_;
    RunEnvironment environment_;
    // Outlives the worker: the screen stops and waits for a run before it goes.
    ResultHandOver& results_;
};

// The review screen, last in the flow: shows the chosen settings and files, starts the run and
// lists its results.
class TReviewScreen : public Form {
    Q_OBJECT

public:
    TReviewScreen();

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
    // The worker of the latest RUN; empty once it has deleted itself.
    QPointer<TRedDog> Worker;

    void FormShow(QObject* sender);
    void RunClick(QObject* sender);
    void EndProgramClick(QObject* sender);
    void StartOverClick(QObject* sender);

    bool RunInProgress() const { return Worker && Worker->isRunning(); }
    // Asks a run in progress to stop and waits until it has, for the end of the program; the
    // lines it handed over are in Memo1 afterwards.
    void StopRun();
    // The worker's last word, on this thread: Memo1 gets every line first, then RUN may be
    // pressed again.
    void RunEnded();

    ResultHandOver& Results() { return *results_; }

private:
    void CreateControls();
    AnalysisSettings TakeSettings() const;

    ResultHandOver* results_;

    // From RUN until the worker's end has been handled here.
    bool run_in_progress_ = false;
};

}  // namespace kelmarin
