// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/last_screen.h"

#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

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
    // Only the profile reads records, and only those of files that complete a sample: a
    // campaign of many thousand files keeps one record a sample.
    void FileDone(const FileRecord& record) override {
        if (record.Statistics) profile_records.push_back(record);
    }

    std::vector<FileRecord> profile_records;

private:
    ResultHandOver& results_;
};

std::string Bytes(const QString& name) {
    return FileNameBytes(name).toStdString();
}

// What a screen reader calls the three value labels; once a value is shown, it reads the value
// after the name.
const QString ReplicatesRole = QStringLiteral("Number of Replicates");
const QString OmitRole = QStringLiteral("Omitting first x scans");
const QString PointsRole = QStringLiteral("Moving average points");

void ShowValue(QLabel* label, const QString& role, const QString& value) {
    label->setText(value);
    label->setAccessibleName(role + QStringLiteral(": ") + value);
}

}  // namespace

TRedDog::TRedDog(ResultHandOver& results, AnalysisSettings settings, RunEnvironment environment)
    : thread_(Execute, std::ref(results), std::move(settings), std::move(environment)) {}

// Finish is the worker's last use of anything the user-interface thread reads or frees.
void TRedDog::Execute(std::stop_token stop, ResultHandOver& results,
                      const AnalysisSettings& settings, RunEnvironment environment) {
    environment.stop_requested = [stop] { return stop.stop_requested(); };
    HandOverSink sink(results);
    RunOutcome outcome;
    try {
        outcome = RunBatch(settings, sink, ProgramEngineState(), environment);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    results.Finish(std::move(outcome), std::move(sink.profile_records));
}

TReviewScreen::TReviewScreen(Forms& forms) : forms_(forms) {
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
    Bind(ShowProfile, &QPushButton::clicked, this, &TReviewScreen::ShowProfileClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        RunHandler([&] { ListBox1DblClick(ListBox1, item->text()); });
    });
    Memo1->viewport()->installEventFilter(this);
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
    number_Replicates =
        Place<QLabel>(Panel1, "number_Replicates", {140, 40, 100, 16}, ReplicatesRole);
    Label5 =
        PlaceLabel(Panel1, "Label5", QStringLiteral("Omitting first x scan(s) for analysis. x = "),
                   {8, 62, 220, 16});
    Omit_First = Place<QLabel>(Panel1, "Omit_First", {230, 62, 90, 16}, OmitRole);
    Label6 = PlaceLabel(Panel1, "Label6", QStringLiteral("Moving average smoothing, using"),
                        {8, 84, 200, 16});
    Smoothing_Num = Place<QLabel>(Panel1, "Smoothing_Num", {210, 84, 40, 16}, PointsRole);
    Label7 = PlaceLabel(Panel1, "Label7", QStringLiteral("points."), {254, 84, 60, 16});
    EndProgram = PlaceButton(this, "EndProgram", QStringLiteral("EXIT"), {342, 438, 100, 30});
    Memo1 = Place<QPlainTextEdit>(Panel1, "Memo1", {8, 110, 314, 302}, QStringLiteral("Results"));
    ShowProfile = PlaceButton(this, "ShowProfile", QStringLiteral("Profile"), {450, 438, 80, 30});
    ShowProfile->setAccessibleName(QStringLiteral("Show the profile of the run"));
    ShowProfile->setToolTip(
        QStringLiteral("Plot each completed sample's AVG, with its error bars and kept "
                       "replicates, as the plot report gives them"));
    ShowProfile->setEnabled(false);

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
    forms_.AnalysisInput->SetMinimizedState();
}

void TReviewScreen::ShowChoices(const QString& replicates, const QString& omit,
                                const QString& points, const QStringList& files) {
    ShowValue(number_Replicates, ReplicatesRole, replicates);
    ShowValue(Omit_First, OmitRole, omit);
    ShowValue(Smoothing_Num, PointsRole, points);
    ListBox1->addItems(files);
}

// Every setting is taken here, on the user-interface thread, before the worker starts.
AnalysisSettings TReviewScreen::TakeSettings() const {
    AnalysisSettings settings = forms_.AnalysisInput->ChosenSettings();
    settings.Directory = Bytes(forms_.FileScreen->ShownDirectory());
    for (const QString& name : forms_.FileScreen->ChosenNames())
        settings.FileNames.push_back(Bytes(name));
    return settings;
}

void TReviewScreen::HookNextRun(std::function<void(int)> before_file) {
    next_run_hook_ = std::move(before_file);
}

void TReviewScreen::RunClick(QObject*) {
    SetNormalState();
    EndProgram->setEnabled(true);
    // One run at a time: the analysis state and the report files exist once.
    if (RunInProgress()) return;
    Run->setEnabled(false);
    ShowProfile->setEnabled(false);
    RunEnvironment environment = RunEnvironment::FromUserLocale();
    environment.before_file = std::exchange(next_run_hook_, {});
    AnalysisSettings settings = TakeSettings();
    runs_.Add({settings, environment.decimal_separator, results_->NextLineNumber()});
    Worker = std::make_unique<TRedDog>(*results_, std::move(settings), std::move(environment));
}

namespace {

// A directory removed during a run makes every later file a problem; the box stays short.
QStringList Shortened(QStringList lines) {
    if (lines.size() > MaxProblemsShown) {
        const qsizetype more = lines.size() - MaxProblemsShown;
        lines.resize(MaxProblemsShown);
        lines << QStringLiteral("... and %1 more.").arg(more);
    }
    return lines;
}

QStringList Texts(std::initializer_list<const std::vector<std::string>*> lists) {
    QStringList texts;
    for (const auto* list : lists) {
        for (const std::string& text : *list) texts << QString::fromStdString(text);
    }
    return texts;
}

// Files that could not be read and reports that could not be written, then, after a blank line,
// data that was not measured. Each group is cut short on its own, so that a long list of problems
// does not hide that some results rest on less data than the files hold.
QString ProblemsAndWarningsText(const RunOutcome& outcome) {
    QStringList groups;
    for (const QStringList& group :
         {Texts({&outcome.file_problems, &outcome.report_problems}), Texts({&outcome.warnings})}) {
        if (!group.isEmpty()) groups << Shortened(group).join(u'\n');
    }
    return groups.join(QStringLiteral("\n\n"));
}

}  // namespace

void TReviewScreen::RunEnded() {
    results_->Flush();
    const RunOutcome outcome = results_->TakeOutcome();
    // The thread has handed over its end and is returning; this waits for no more than that.
    Worker.reset();
    Run->setEnabled(true);
    KeepProfile(outcome.completed, results_->TakeRecords());
    if (!outcome.completed) ShowErrorBox(QString::fromStdString(outcome.failure));
    const QString named = ProblemsAndWarningsText(outcome);
    if (!named.isEmpty()) ShowErrorBox(named);
}

void TReviewScreen::EndProgramClick(QObject*) {
    if (RunInProgress()) Worker->Terminate();
    CloseForm();
    forms_.AnalysisInput->CloseForm();
    forms_.FileScreen->CloseForm();
}

void TReviewScreen::StartOverClick(QObject*) {
    CloseForm();
    forms_.AnalysisInput->CloseForm();
    forms_.FileScreen->SetNormalState();
}

void TReviewScreen::KeepProfile(bool completed, std::vector<FileRecord> records) {
    profile_records_ = completed ? std::move(records) : std::vector<FileRecord>{};
    ShowProfile->setEnabled(!profile_records_.empty());
    // An open profile follows the latest run; the reports it showed have been written anew.
    if (profile_ == nullptr || !profile_->isVisible()) return;
    if (profile_records_.empty()) {
        profile_->hide();
    } else {
        profile_->ShowRun(profile_records_);
    }
}

void TReviewScreen::ShowProfileClick(QObject*) {
    if (profile_ == nullptr) {
        profile_ = std::make_unique<ProfileWindow>();
        profile_->Buttons()->SetErrorReporter(ShowErrorBox);
        profile_->resize(760, 560);
    }
    profile_->ShowRun(profile_records_);
    profile_->show();
    profile_->raise();
    profile_->activateWindow();
}

void TReviewScreen::ListBox1DblClick(QObject*, const QString& name) {
    PlotRunFile(runs_.FileOfLatestRun(Bytes(name)));
}

void TReviewScreen::Memo1DblClick(QObject*) {
    const qint64 line = ResultHandOver::LineNumberOf(Memo1->textCursor().block());
    if (line >= 0) PlotRunFile(runs_.FileOfLine(line));
}

void TReviewScreen::PlotRunFile(const std::optional<RunFile>& file) {
    if (!file) return;
    if (scan_plot_ == nullptr) scan_plot_ = std::make_unique<ScanPlotWindow>();
    scan_plot_->ShowRunFile(*file);
}

// The memo selects the word under a double-click first, as it always has; the plot follows.
bool TReviewScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QTimer::singleShot(0, this, [this] { RunHandler([this] { Memo1DblClick(Memo1); }); });
    }
    return Form::eventFilter(watched, event);
}

void TReviewScreen::StopRun() {
    if (!Worker) return;
    Worker.reset();
    // Taking the lines also takes the hand-over's lock, after the worker's last use of it.
    results_->Flush();
}

}  // namespace kelmarin
