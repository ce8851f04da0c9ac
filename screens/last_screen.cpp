#include "screens/last_screen.h"

#include <QStyle>
#include <exception>
#include <memory>

#include "engine/batch_run.h"
#include "framework/error_box.h"
#include "framework/file_name_text.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "screens/controls.h"
#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/next_screen.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

constexpr qsizetype MaxProblemsShown = 10;

// The analysis state exists once in the program; Run stays disabled while a run uses it.
EngineState& ProgramEngineState() {
    static const auto state = std::make_unique<EngineState>();
    return *state;
}

class HandOverSink final : public ResultSink {
public:
    explicit HandOverSink(ResultHandOver& results) : results_(results) {}
    void AppendLine(const std::string& line) override {
        results_.Add(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }

private:
    ResultHandOver& results_;
};

std::string Bytes(const QString& name) {
    return FileNameBytes(name).toStdString();
}

}  // namespace

TRedDog::TRedDog(TReviewScreen* screen, AnalysisSettings settings, RunEnvironment environment)
    : settings_(std::move(settings)),
      environment_(std::move(environment)),
      results_(screen->Results()) {
    environment_.stop_requested = [this] { return Terminated(); };
    SetFreeOnTerminate(true);
    SetPriority(QThread::HighPriority);
    Resume();
}

// Finish is the worker's last use of anything the user-interface thread reads or frees, the
// worker itself included.
void TRedDog::Execute() {
    HandOverSink sink(results_);
    RunOutcome outcome;
    try {
        outcome = RunBatch(settings_, sink, ProgramEngineState(), environment_);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    results_.Finish(std::move(outcome));
}

TReviewScreen::TReviewScreen() {
    setObjectName(QStringLiteral("ReviewScreen"));
    setWindowTitle(QStringLiteral("Review Screen"));
    resize(538, 478);
    SetType(this, SansSerif(11), Qt::black);
    CreateControls();
    results_ = new ResultHandOver(Memo1);
    connect(results_, &ResultHandOver::Ended, this, &TReviewScreen::RunEnded, Qt::QueuedConnection);

    Bind(BitBtn1, &QPushButton::clicked, this, &TReviewScreen::StartOverClick);
    Bind(Run, &QPushButton::clicked, this, &TReviewScreen::RunClick);
    Bind(EndProgram, &QPushButton::clicked, this, &TReviewScreen::EndProgramClick);
    Bind(this, &Form::OnShow, this, &TReviewScreen::FormShow);
}

void TReviewScreen::CreateControls() {
    Panel1 = Place<QFrame>(this, "Panel1", {8, 8, 330, 420});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = PlaceLabel(Panel1, "Label1", QStringLiteral("Get the following information:"),
                        {8, 8, 300, 18});
    Panel2 = Place<QFrame>(this, "Panel2", {346, 8, 184, 420});
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label2 =
        PlaceLabel(Panel2, "Label2", QStringLiteral("For the following files:"), {8, 8, 170, 18});
    BitBtn1 = PlaceButton(this, "BitBtn1", QStringLiteral("Start Over"), {96, 438, 100, 30});
    Run = PlaceButton(this, "Run", QStringLiteral("RUN"), {219, 438, 100, 30});
    ListBox1 = Place<QListWidget>(Panel2, "ListBox1", {8, 32, 168, 380},
                                  QStringLiteral("For the following files:"));
    Label4 =
        PlaceLabel(Panel1, "Label4", QStringLiteral("Number of Replicates:"), {8, 40, 130, 16});
    number_Replicates = Place<QLabel>(Panel1, "number_Replicates", {140, 40, 100, 16},
                                      QStringLiteral("Number of Replicates"));
    Label5 =
        PlaceLabel(Panel1, "Label5", QStringLiteral("Omitting first x scan(s) for analysis. x = "),
                   {8, 62, 220, 16});
    Omit_First = Place<QLabel>(Panel1, "Omit_First", {230, 62, 90, 16},
                               QStringLiteral("Omitting first x scans"));
    Label6 = PlaceLabel(Panel1, "Label6", QStringLiteral("Moving average smoothing, using"),
                        {8, 84, 200, 16});
    Smoothing_Num = Place<QLabel>(Panel1, "Smoothing_Num", {210, 84, 40, 16},
                                  QStringLiteral("Moving average points"));
    Label7 = PlaceLabel(Panel1, "Label7", QStringLiteral("points."), {254, 84, 60, 16});
    EndProgram = PlaceButton(this, "EndProgram", QStringLiteral("EXIT"), {342, 438, 100, 30});
    Memo1 = Place<QPlainTextEdit>(Panel1, "Memo1", {8, 110, 314, 302}, QStringLiteral("Results"));

    SetType(Label1, SansSerif(13), Qt::black);
    SetType(Label2, SansSerif(13), Qt::black);
    Memo1->setPlainText(QStringLiteral("Filename       O2 (na)"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Run->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    EndProgram->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    EndProgram->setEnabled(false);
    SetDefaultButton(Run);
    SetCancelButton(EndProgram);
}

void TReviewScreen::FormShow(QObject*) {
    AnalysisInput->SetMinimizedState();
}

// Every setting is taken here, on the user-interface thread, before the worker starts.
AnalysisSettings TReviewScreen::TakeSettings() const {
    AnalysisSettings settings;
    settings.Directory = Bytes(FileScreen->DirectoryListBox1->Directory());
    for (const QString& name : FileScreen->ListBox1->Entries())
        settings.FileNames.push_back(Bytes(name));
    settings.ReplicatesText = AnalysisInput->Edit1->text().toStdString();
    settings.OmitText = AnalysisInput->Edit14->text().toStdString();
    settings.SmoothingText = AnalysisInput->Edit13->text().toStdString();
    settings.OxygenChecked = AnalysisInput->CheckBox7->isChecked();
    settings.ViText = AnalysisInput->Edit2->text().toStdString();
    settings.VfText = AnalysisInput->Edit3->text().toStdString();
    return settings;
}

void TReviewScreen::RunClick(QObject*) {
    SetNormalState();
    EndProgram->setEnabled(true);
    // One run at a time: the analysis state and the report files exist once.
    if (run_in_progress_) return;
    run_in_progress_ = true;
    Run->setEnabled(false);
    Worker = new TRedDog(this, TakeSettings(), RunEnvironment::FromUserLocale());
}

void TReviewScreen::RunEnded() {
    results_->Flush();
    const RunOutcome outcome = results_->TakeOutcome();
    run_in_progress_ = false;
    Run->setEnabled(true);
    if (!outcome.completed) ShowErrorBox(QString::fromStdString(outcome.failure));
    // Files that could not be read, then reports that could not be written, in one box.
    QStringList problems;
    for (const auto* list : {&outcome.file_problems, &outcome.report_problems}) {
        for (const std::string& problem : *list) problems << QString::fromStdString(problem);
    }
    // A directory removed during a run makes every later file a problem; the box stays short.
    if (problems.size() > MaxProblemsShown) {
        const qsizetype more = problems.size() - MaxProblemsShown;
        problems.resize(MaxProblemsShown);
        problems << QStringLiteral("... and %1 more.").arg(more);
    }
    if (!problems.isEmpty()) ShowErrorBox(problems.join(u'\n'));
}

void TReviewScreen::EndProgramClick(QObject*) {
    if (RunInProgress()) Worker->Terminate();
    CloseForm();
    AnalysisInput->CloseForm();
    FileScreen->CloseForm();
}

void TReviewScreen::StartOverClick(QObject*) {
    CloseForm();
    AnalysisInput->CloseForm();
    FileScreen->SetNormalState();
}

void TReviewScreen::StopRun() {
    if (!Worker) return;
    Worker->Terminate();
    Worker->wait();
    // Taking the lines also takes the hand-over's lock, after the worker's last use of it.
    results_->Flush();
    delete Worker.data();
}

}  // namespace kelmarin
