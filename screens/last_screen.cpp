// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/last_screen.h"

#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/batch_run.h"
#include "engine/protected_files.h"
#include "engine/run_settings.h"
#include "framework/error_box.h"
#include "framework/file_name_text.h"
#include "framework/fonts.h"
#include "framework/handler.h"
#include "plots/profile_data.h"
#include "screens/controls.h"
#include "screens/palette.h"

namespace kelmarin {
namespace {

constexpr qsizetype MaxProblemsShown = 10;
// Memo1 gives up the top of its place while peak rows are named above it.
constexpr QRect MemoPlace{8, 110, 314, 302};
constexpr QRect ProblemsPlace{8, 104, 314, 46};
constexpr QRect MemoBelowProblems{8, 154, 314, 258};

class HandOverSink final : public ResultSink {
public:
    explicit HandOverSink(ResultHandOver& results) : results_(results) {}
    void AppendLine(const std::string& line) override {
        results_.Add(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
    // The results window lists every file of the run; the profile takes those that complete a
    // sample from them.
    void FileDone(const FileRecord& record) override { records.push_back(record); }

    std::vector<FileRecord> records;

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

TRedDog::TRedDog(ResultHandOver& results, EngineState& engine_state, RunSettings settings,
                 RunEnvironment environment)
    : thread_(Execute, std::ref(results), std::ref(engine_state), std::move(settings),
              std::move(environment)) {}

// Finish is the worker's last use of anything the user-interface thread reads or frees.
void TRedDog::Execute(std::stop_token stop, ResultHandOver& results, EngineState& engine_state,
                      const RunSettings& settings, RunEnvironment environment) {
    environment.stop_requested = [stop] { return stop.stop_requested(); };
    HandOverSink sink(results);
    RunOutcome outcome;
    try {
        outcome = RunBatch(settings, sink, engine_state, environment);
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
    results.Finish(std::move(outcome), std::move(sink.records));
}

TReviewScreen::TReviewScreen(EngineState& engine_state, SettingsSource settings)
    : engine_state_(engine_state), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("ReviewScreen"));
    setWindowTitle(QStringLiteral("Review Screen"));
    resize(538, 478);
    SetType(this, SansSerif(11), Qt::black);
    CreateControls();
    result_list_ = new ResultList(result_memo_, results_);
    connect(&results_, &ResultHandOver::Ended, this, &TReviewScreen::RunEnded,
            Qt::QueuedConnection);

    Bind(start_over_button_, &QPushButton::clicked, this, &TReviewScreen::StartOverClick);
    Bind(run_button_, &QPushButton::clicked, this, &TReviewScreen::RunClick);
    Bind(exit_button_, &QPushButton::clicked, this, &TReviewScreen::EndProgramClick);
    Bind(profile_button_, &QPushButton::clicked, this, &TReviewScreen::ShowProfileClick);
    Bind(results_button_, &QPushButton::clicked, this, &TReviewScreen::ShowResultsClick);
    connect(file_list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        RunHandler([&] { ListBox1DblClick(file_list_, item->text()); });
    });
    result_memo_->viewport()->installEventFilter(this);
}

void TReviewScreen::CreateControls() {
    results_panel_ = Place<QFrame>(this, "Panel1", {8, 8, 330, 420});
    results_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    info_heading_ = PlaceLabel(results_panel_, "Label1",
                               QStringLiteral("Get the following information:"), {8, 8, 300, 18});
    files_panel_ = Place<QFrame>(this, "Panel2", {346, 8, 184, 420});
    files_panel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    files_heading_ = PlaceLabel(files_panel_, "Label2", QStringLiteral("For the following files:"),
                                {8, 8, 170, 18});
    // The flow's buttons under the left group, the windows of the run's results under the right.
    start_over_button_ =
        PlaceButton(this, "BitBtn1", QStringLiteral("Start Over"), {8, 438, 100, 30});
    run_button_ = PlaceButton(this, "Run", QStringLiteral("RUN"), {116, 438, 100, 30});
    file_list_ = Place<QListWidget>(files_panel_, "ListBox1", {8, 32, 168, 380},
                                    QStringLiteral("For the following files:"));
    replicates_label_ = PlaceLabel(results_panel_, "Label4",
                                   QStringLiteral("Number of Replicates:"), {8, 40, 130, 16});
    replicates_value_ =
        Place<QLabel>(results_panel_, "number_Replicates", {140, 40, 100, 16}, ReplicatesRole);
    omit_label_ =
        PlaceLabel(results_panel_, "Label5",
                   QStringLiteral("Omitting first x scan(s) for analysis. x = "), {8, 62, 220, 16});
    omit_value_ = Place<QLabel>(results_panel_, "Omit_First", {230, 62, 90, 16}, OmitRole);
    smoothing_label_ =
        PlaceLabel(results_panel_, "Label6", QStringLiteral("Moving average smoothing, using"),
                   {8, 84, 200, 16});
    points_value_ = Place<QLabel>(results_panel_, "Smoothing_Num", {210, 84, 40, 16}, PointsRole);
    points_label_ =
        PlaceLabel(results_panel_, "Label7", QStringLiteral("points."), {254, 84, 60, 16});
    exit_button_ = PlaceButton(this, "EndProgram", QStringLiteral("EXIT"), {224, 438, 100, 30});
    result_memo_ =
        Place<QPlainTextEdit>(results_panel_, "Memo1", MemoPlace, QStringLiteral("Results"));
    profile_button_ =
        PlaceButton(this, "ShowProfile", QStringLiteral("Profile"), {362, 438, 80, 30});
    profile_button_->setAccessibleName(QStringLiteral("Show the profile of the run"));
    profile_button_->setToolTip(
        QStringLiteral("Plot each completed sample's AVG, with its error bars and kept "
                       "replicates, as the plot report gives them"));
    profile_button_->setEnabled(false);
    results_button_ =
        PlaceButton(this, "ShowResults", QStringLiteral("Results"), {450, 438, 80, 30});
    results_button_->setAccessibleName(QStringLiteral("Show the results table of the run"));
    results_button_->setToolTip(
        QStringLiteral("List every file and analyte of the run with its height, concentration "
                       "and sample statistics"));
    results_button_->setEnabled(false);
    CreateProblemsBox();

    SetType(info_heading_, SansSerif(13), Qt::black);
    SetType(files_heading_, SansSerif(13), Qt::black);
    result_memo_->setPlainText(QStringLiteral("Filename       O2 (na)"));
    result_memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    result_memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result_memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    start_over_button_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    run_button_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    exit_button_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    exit_button_->setEnabled(false);
    SetDefaultButton(run_button_);
    SetCancelButton(exit_button_);
}

// Hidden while every ticked row can be measured: the screen then looks as it always has.
void TReviewScreen::CreateProblemsBox() {
    problems_box_ = Place<QPlainTextEdit>(results_panel_, "PeakProblems", ProblemsPlace,
                                          QStringLiteral("Peak rows not measured as set"));
    problems_box_->setReadOnly(true);
    problems_box_->setFrameStyle(QFrame::NoFrame);
    problems_box_->setBackgroundRole(QPalette::Window);
    problems_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetType(problems_box_, SansSerif(11), Maroon);
    problems_box_->hide();
}

void TReviewScreen::ShowSettingProblems(const std::vector<std::string>& problems) {
    QStringList lines;
    for (const std::string& problem : problems) lines << QString::fromStdString(problem);
    problems_box_->setPlainText(lines.join(u'\n'));
    problems_box_->setVisible(!problems.empty());
    result_memo_->setGeometry(problems.empty() ? MemoPlace : MemoBelowProblems);
}

void TReviewScreen::ShowChoices(const QString& replicates, const QString& omit,
                                const QString& points, const QStringList& files) {
    ShowValue(replicates_value_, ReplicatesRole, replicates);
    ShowValue(omit_value_, OmitRole, omit);
    ShowValue(points_value_, PointsRole, points);
    file_list_->addItems(files);
    // Named as RUN will name them: the baseline smoothing among them, which the converted
    // settings check and the analytes alone do not.
    ShowSettingProblems(
        ConvertRunSettings(settings_(), RunEnvironment::FromUserLocale().decimal_separator)
            .AnalyteProblems);
}

void TReviewScreen::HookNextRun(std::function<void(int)> before_file) {
    next_run_hook_ = std::move(before_file);
}

void TReviewScreen::RunClick(QObject*) {
    SetNormalState();
    exit_button_->setEnabled(true);
    // One run at a time: the analysis state and the report files exist once.
    if (RunInProgress()) return;
    run_button_->setEnabled(false);
    profile_button_->setEnabled(false);
    results_button_->setEnabled(false);
    RunEnvironment environment = RunEnvironment::FromUserLocale();
    environment.before_file = std::exchange(next_run_hook_, {});
    // Every setting is taken and converted here, on the user-interface thread, before the worker
    // starts.
    RunSettings settings = ConvertRunSettings(settings_(), environment.decimal_separator);
    ShowSettingProblems(settings.AnalyteProblems);
    runs_.Add({settings, result_list_->NextLineNumber()});
    worker_ = std::make_unique<TRedDog>(results_, engine_state_, std::move(settings),
                                        std::move(environment));
}

namespace {

// A directory removed during a run makes every later file a problem; the box stays short.
// `not_kept` more lines were not even handed over.
QStringList Shortened(QStringList lines, qsizetype not_kept = 0) {
    if (lines.size() > MaxProblemsShown || not_kept > 0) {
        const qsizetype more = std::max<qsizetype>(lines.size() - MaxProblemsShown, 0) + not_kept;
        lines.resize(std::min<qsizetype>(lines.size(), MaxProblemsShown));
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
// data that was not measured, then the peak rows the run could not take as set, then the doubtful
// measurements, samples and settings the run flagged. Each group is cut short on its own, so that
// a long list of problems does not hide that some results rest on less data than the files hold,
// nor that a mean counts a doubtful replicate.
QString ProblemsAndWarningsText(const RunOutcome& outcome) {
    QStringList groups;
    for (const QStringList& group :
         {Texts({&outcome.file_problems, &outcome.report_problems}), Texts({&outcome.warnings}),
          Texts({&outcome.setting_problems})}) {
        if (!group.isEmpty()) groups << Shortened(group).join(u'\n');
    }
    const QStringList flags = Texts({&outcome.flag_warnings});
    if (!flags.isEmpty()) groups << Shortened(flags, outcome.flag_warnings_not_kept).join(u'\n');
    return groups.join(QStringLiteral("\n\n"));
}

bool OnlyFlags(const RunOutcome& outcome) {
    return outcome.file_problems.empty() && outcome.report_problems.empty() &&
           outcome.warnings.empty() && outcome.setting_problems.empty();
}

}  // namespace

void TReviewScreen::RunEnded() {
    result_list_->Flush();
    const RunOutcome outcome = results_.TakeOutcome();
    // The thread has handed over its end and is returning; this waits for no more than that.
    worker_.reset();
    run_button_->setEnabled(true);
    // A run that failed before it looked at the peak rows leaves those RUN showed.
    if (!outcome.setting_problems.empty()) ShowSettingProblems(outcome.setting_problems);
    KeepRun(outcome.completed, results_.TakeRecords());
    if (!outcome.completed) ShowErrorBox(QString::fromStdString(outcome.failure));
    const QString named = ProblemsAndWarningsText(outcome);
    if (named.isEmpty()) return;
    // Flags cast doubt on values the run did measure: a run that completed with nothing else to
    // say is a warning. Anything that went wrong keeps the error icon.
    if (outcome.completed && OnlyFlags(outcome)) {
        ShowWarningBox(named);
    } else {
        ShowErrorBox(named);
    }
}

void TReviewScreen::EndProgramClick(QObject*) {
    if (RunInProgress()) worker_->Terminate();
    CloseForm();
    emit ExitAsked();
}

void TReviewScreen::StartOverClick(QObject*) {
    CloseForm();
    emit StartOverAsked();
}

// The profile and the results table show a run that completed a sample, and only such a run.
// Both take every file's record: a profile that leaves flagged replicates out recounts each
// sample from its replicates.
void TReviewScreen::KeepRun(bool completed, std::vector<FileRecord> records) {
    const bool samples = completed && std::any_of(records.begin(), records.end(), HasStatistics);
    run_records_ =
        samples ? std::make_shared<const std::vector<FileRecord>>(std::move(records)) : nullptr;
    // The run that ended is the latest RUN: no other starts while one is in progress.
    const KeptRun* run = runs_.Latest();
    run_directory_ =
        run ? FileNameText(QByteArray::fromStdString(run->Settings.Texts.Directory)) : QString();
    // Ticks stand for list positions of the run they were made in.
    selection_.ForgetUnticked();
    profile_button_->setEnabled(samples);
    results_button_->setEnabled(samples);
    // An open profile or table follows the latest run; the reports it showed have been written
    // anew.
    if (profile_ != nullptr && profile_->isVisible()) {
        if (run_records_ == nullptr) {
            profile_->hide();
        } else {
            profile_->ShowRun(*run_records_, run_directory_);
        }
    }
    if (results_window_ != nullptr && results_window_->isVisible()) {
        if (run_records_ == nullptr) {
            results_window_->hide();
        } else {
            results_window_->ShowRun(run_records_, run_directory_);
        }
    }
}

ProtectedFiles TReviewScreen::FilesOfLatestRun() const {
    const KeptRun* run = runs_.Latest();
    return run ? ProtectedFiles::OfRun(run->Settings.Texts) : ProtectedFiles();
}

void TReviewScreen::ShowProfileClick(QObject*) {
    if (profile_ == nullptr) {
        profile_ = std::make_unique<ProfileWindow>();
        profile_->SetSelection(&selection_);
        profile_->Buttons()->SetErrorReporter(ShowErrorBox);
        profile_->Buttons()->SetProtectedFiles([this] { return FilesOfLatestRun(); });
        profile_->resize(760, 560);
    }
    if (run_records_ != nullptr) profile_->ShowRun(*run_records_, run_directory_);
    profile_->show();
    profile_->raise();
    profile_->activateWindow();
}

void TReviewScreen::ShowResultsClick(QObject*) {
    if (results_window_ == nullptr) {
        results_window_ = std::make_unique<ResultsWindow>();
        results_window_->SetSelection(&selection_);
        results_window_->SetProtectedFiles([this] { return FilesOfLatestRun(); });
    }
    results_window_->ShowRun(run_records_, run_directory_);
    results_window_->show();
    results_window_->raise();
    results_window_->activateWindow();
}

void TReviewScreen::ListBox1DblClick(QObject*, const QString& name) {
    PlotRunFile(runs_.FileOfLatestRun(Bytes(name)));
}

void TReviewScreen::Memo1DblClick(QObject*) {
    const qint64 line = ResultList::LineNumberOf(result_memo_->textCursor().block());
    if (line >= 0) PlotRunFile(runs_.FileOfLine(line));
}

void TReviewScreen::PlotRunFile(const std::optional<RunFile>& file) {
    if (!file) return;
    if (scan_plot_ == nullptr) scan_plot_ = std::make_unique<ScanPlotWindow>();
    scan_plot_->ShowRunFile(*file);
}

// The memo selects the word under a double-click first, as it always has; the plot follows.
bool TReviewScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == result_memo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        QTimer::singleShot(0, this,
                           [this] { RunHandler([this] { Memo1DblClick(result_memo_); }); });
    }
    return Form::eventFilter(watched, event);
}

void TReviewScreen::StopRun() {
    if (!worker_) return;
    worker_.reset();
    // Taking the lines also takes the hand-over's lock, after the worker's last use of it.
    result_list_->Flush();
}

}  // namespace kelmarin
