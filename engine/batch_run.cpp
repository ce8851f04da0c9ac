// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/batch_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/extended_math.h"
#include "engine/file_identity.h"
#include "engine/file_workers.h"
#include "engine/flag_sentences.h"
#include "engine/number_format.h"
#include "engine/peaks_table_file.h"
#include "engine/quoted_excerpt.h"
#include "engine/report_file.h"
#include "engine/run_error.h"
#include "engine/sample_values.h"
#include "engine/scan_steps.h"
#include "engine/summary_line.h"

namespace kelmarin {
namespace {

// Deliberate: the title keeps the blanks before the time stamp, as the reports have always had
// them (batch_run_test's HeaderText and the golden reports pin them).
constexpr std::string_view Title = "Kelmarin Summary Analysis (V 1.01)               ";
constexpr std::string_view Heading =
    "File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   status";
constexpr std::size_t RuleWidth = 90;
// Files in flight per job: enough that a thread finds a file free to analyse while the run
// writes the lines of an earlier one.
constexpr int FilesPerJob = 2;

class BatchRun {
public:
    BatchRun(const RunSettings& settings, ResultSink& sink, EngineState& state,
             const RunEnvironment& environment)
        : settings_(settings),
          texts_(settings.Texts),
          sink_(sink),
          state_(state),
          environment_(environment) {}

    RunOutcome Run();

private:
    void Start();
    void CheckSampleSettings() const;
    void OpenReports();
    void WriteSummaryHeader();
    void StartWorkers();
    void ProcessFile(int index);
    bool ReadFile(int index);
    void Measure();
    void KeepReplicate();
    void MeasureAnalytes(FileRecord& record);
    void CompleteAnalytes(FileRecord& record);
    void CompleteSampleFlags(FileRecord& record);
    // Keeps the sentence of something flagged, worded only while there is room for it: a
    // campaign of flagged files then allocates nothing for the sentences it does not keep.
    template <class Sentence>
    void NoteFlags(bool flagged, Sentence sentence) {
        if (!flagged) return;
        if (flag_warnings_.size() >= MaxKeptFlagWarnings) {
            ++flag_warnings_not_kept_;
            return;
        }
        if (std::optional<std::string> text = sentence())
            flag_warnings_.push_back(std::move(*text));
    }
    void OpenPeaksTable();
    void AddPeaksRows(const FileRecord& record);
    void ClosePeaksTable();
    void RemoveEarlierTable(std::string_view why);
    void WritePlotLine(const FileRecord& record);
    void Finish();

    const RunSettings& settings_;
    const AnalysisSettings& texts_;
    ResultSink& sink_;
    EngineState& state_;
    const RunEnvironment& environment_;

    ReportFile summary_{"summary report"};
    ReportFile plot_{"plot report"};
    // What analyses the files, on the run's thread and as many more as it has jobs, and the work
    // of the file in hand.
    std::optional<FileWorkers> workers_;
    FileWork* work_ = nullptr;
    // How far from slot 0 the files of this run may have written the state's arrays (the last
    // slot aside); before the first file, nothing is known.
    int state_extent_ = MaxScanPoints;
    int file_count_ = 0;
    int replicates_ = 0;
    int omit_count_ = 0;
    int position_ = 1;
    int sample_ = 0;
    std::vector<std::string> file_problems_;
    std::vector<std::string> warnings_;
    std::vector<std::string> flag_warnings_;
    int flag_warnings_not_kept_ = 0;
    // The current sample's kept replicates that were scan files: the heights the summary
    // report writes, and per analyte, their values.
    SampleValues reported_{1};
    std::vector<SampleValues> kept_;
    std::optional<PeaksTableFile> peaks_table_;
    // Both reports were opened and emptied: this run's other outputs may stand beside them.
    bool reports_fresh_ = false;
    // A report could not be: the run writes nothing else.
    bool outputs_withheld_ = false;
    std::vector<std::string> withheld_;
    bool earlier_table_looked_at_ = false;
    // How many kept replicates the settings ask of a sample.
    int asked_replicates_ = 0;
    // In the current sample: a file that is not a scan file, and per analyte, a flagged kept
    // replicate whose value counts.
    bool sample_has_non_scan_ = false;
    std::vector<char> flagged_kept_;
    QualityFlags run_flags_;
};

RunOutcome BatchRun::Run() {
    RunOutcome outcome;
    try {
        Start();
        for (int index = 0; index < file_count_; ++index) {
            if (environment_.before_file) environment_.before_file(index);
            if (environment_.stop_requested && environment_.stop_requested()) {
                outcome.stopped = true;
                throw RunError("The run was stopped before file " + std::to_string(index + 1) +
                               " of " + std::to_string(file_count_) + ".");
            }
            ProcessFile(index);
            if (workers_) workers_->Release(index);
            outcome.files_done = index + 1;
        }
        workers_.reset();
        Finish();
        outcome.completed = true;
    } catch (const std::exception& error) {
        workers_.reset();
        outcome.failure = error.what();
        if (const auto* unconverted = dynamic_cast<const SettingNotANumber*>(&error))
            outcome.unconverted_setting = unconverted->Setting();
        summary_.Close();
        plot_.Close();
        ClosePeaksTable();
    }
    for (const ReportFile* report : {&summary_, &plot_}) {
        if (report->Problem()) outcome.report_problems.push_back(*report->Problem());
    }
    outcome.outputs_withheld = outputs_withheld_;
    outcome.report_problems.insert(outcome.report_problems.end(), withheld_.begin(),
                                   withheld_.end());
    if (peaks_table_) {
        const std::vector<std::string>& problems = peaks_table_->Problems();
        outcome.report_problems.insert(outcome.report_problems.end(), problems.begin(),
                                       problems.end());
    }
    outcome.setting_problems = settings_.AnalyteProblems;
    outcome.flags = run_flags_;
    outcome.flag_warnings = std::move(flag_warnings_);
    outcome.flag_warnings_not_kept = flag_warnings_not_kept_;
    outcome.file_problems = std::move(file_problems_);
    outcome.warnings = std::move(warnings_);
    return outcome;
}

void BatchRun::Start() {
    state_.RunTimeStamp = environment_.time_of_day ? environment_.time_of_day() : std::string();
    file_count_ = static_cast<int>(texts_.FileNames.size());
    replicates_ = settings_.Replicates.Value();
    omit_count_ = settings_.Omit.Value();
    kept_.assign(settings_.Analytes->size(), SampleValues(settings_.Quantities->size()));
    CheckSampleSettings();
    asked_replicates_ = std::min(replicates_, MaxReplicates) - omit_count_;
    if (asked_replicates_ < 2) run_flags_.Add(QualityFlag::NoStatistics);
    NoteFlags(run_flags_.Any(),
              [this] { return RunFlagSentence(run_flags_, replicates_, omit_count_); });
    flagged_kept_.assign(settings_.Analytes->size(), 0);
    OpenReports();
    OpenPeaksTable();
    WriteSummaryHeader();
    position_ = 1;
    StartWorkers();
}

// Only once the reports are held: a run that finds them busy reads no file.
void BatchRun::StartWorkers() {
    if (file_count_ == 0) return;
    const int jobs = std::clamp(settings_.Jobs, 1, file_count_);
    // What the run writes while it reads its list changes under a file read ahead of its turn:
    // the reports line by line, and an earlier peaks table, removed should this run's fail.
    FileIdentities own_outputs;
    for (const ReportFile* report : {&summary_, &plot_}) {
        if (const auto identity = report->Identity()) own_outputs.Add(*identity);
    }
    struct stat table {};
    const std::string table_path = texts_.Directory + "/" + PeaksTableName;
    if (::lstat(table_path.c_str(), &table) == 0 && S_ISREG(table.st_mode))
        own_outputs.Add(IdentityOf(table));
    // Each file in flight has arrays of its own: no more of them than there are files. The
    // run's thread alone needs none ahead of the one it takes.
    const int window = jobs == 1 ? 1 : std::min(jobs * FilesPerJob, file_count_);
    workers_.emplace(settings_, environment_.before_reading, std::move(own_outputs), jobs, window);
}

// The replicate slots hold at most MaxReplicates values and omitting a negative number of
// scans has no meaning: such a run stops before it touches either report.
void BatchRun::CheckSampleSettings() const {
    if (replicates_ > MaxReplicates) {
        throw RunError("The number of replicates per sample is " + std::to_string(replicates_) +
                       "; it must not be more than " + std::to_string(MaxReplicates) + ".");
    }
    if (omit_count_ < 0) {
        throw RunError("The number of scans to omit is " + std::to_string(omit_count_) +
                       "; it must not be negative.");
    }
}

// Both reports are opened and locked before either is emptied: a run that finds another one
// writing there leaves both as they are. The summary's lock is taken first and decides: a run
// that finds it held does not reach for the plot report's, so that of two runs starting
// together one always goes on.
void BatchRun::OpenReports() {
    summary_.Open(texts_.Directory + "/" + SummaryReportName);
    if (!summary_.Busy()) plot_.Open(texts_.Directory + "/" + PlotReportName);
    if (summary_.Busy() || plot_.Busy()) {
        summary_.Release();
        plot_.Release();
        throw RunError("Another run is writing the reports in " + QuotedName(texts_.Directory) +
                       "; this run stopped before reading any file and left both reports as "
                       "they were.");
    }
    summary_.Empty();
    plot_.Empty();
    // A report that could not be opened or emptied holds an earlier run's lines, or none: no
    // other output of this run may then stand beside the reports as if they agreed with it.
    reports_fresh_ = !summary_.Problem() && !plot_.Problem();
    outputs_withheld_ = !reports_fresh_;
    if (reports_fresh_ && environment_.reports_locked) environment_.reports_locked();
}

void BatchRun::WriteSummaryHeader() {
    const auto line = [this](std::string_view a, std::string_view b = {}) {
        summary_.Write(a);
        summary_.Write(b);
        summary_.EndLine();
    };
    line(Title, state_.RunTimeStamp);
    line("");
    line("");
    line("Data output for:     ", texts_.Directory);
    line("Input variables for analysis:");
    line("   Moving average window (+/-): ", texts_.SmoothingText);
    line("   Number of replicates:   ", texts_.ReplicatesText);
    line("   Ignore first x replicate(s): x =", texts_.OmitText);
    if (texts_.OxygenChecked) {
        line("   Oxygen -  Vi: " + texts_.ViText + "   Vf: ", texts_.VfText);
    }
    line("");
    line(std::string(RuleWidth, '='));
    line(Heading);
    line(std::string(RuleWidth, '-'));
}

void BatchRun::ProcessFile(int index) {
    if (position_ > replicates_) position_ = 1;
    if (position_ == 1) {
        reported_.Clear();
        for (SampleValues& kept : kept_) kept.Clear();
        sample_has_non_scan_ = false;
        std::fill(flagged_kept_.begin(), flagged_kept_.end(), 0);
        ++sample_;
    }
    FileRecord record;
    record.ListPosition = index + 1;
    record.Sample = sample_;
    record.ReplicatePosition = position_;
    record.Name = texts_.FileNames[static_cast<std::size_t>(index)];
    record.Analytes = settings_.Analytes;
    record.Quantities = settings_.Quantities;
    record.IsScan = ReadFile(index);
    const ScanHeader& header = state_.Header;
    if (!record.IsScan) {
        sample_has_non_scan_ = true;
        if (position_ == replicates_) CompleteSampleFlags(record);
        sink_.AppendLine(header.FileLabel);
        AddPeaksRows(record);
        sink_.FileDone(record);
        ++position_;
        return;
    }
    // Raised at the first scan file, as the smoothing would raise it.
    settings_.Scan.HalfWidth.Value();
    record.Check = work_->found.check;
    summary_.Write(SummaryFields(header));
    Measure();
    record.Kept = position_ > omit_count_ && reported_.Counted() < MaxReplicates;
    if (position_ > omit_count_) KeepReplicate();
    record.Header = header;
    record.PointCount = state_.Scan.ScanPointCount;
    record.Peak = state_.Peak;
    record.Status = PeakStatus(state_.Peak);
    MeasureAnalytes(record);
    NoteFlags(FileFlagged(record), [&record] { return FileFlagSentence(record); });
    if (position_ == replicates_) {
        // A sample needs two scans among its kept replicates for a standard deviation.
        if (std::optional<AnalyteStatistics> reported = reported_.Statistics())
            record.Statistics = std::move(reported->ByQuantity[HeightQuantity]);
        CompleteAnalytes(record);
    }
    summary_.Write(SummaryMeasurement(record));
    if (record.Statistics) WritePlotLine(record);
    summary_.EndLine();
    sink_.AppendLine(
        header.FileLabel + "   " +
        FormatGeneral(RoundUp4(state_.Peak.PeakHeight), environment_.decimal_separator));
    AddPeaksRows(record);
    sink_.FileDone(record);
    ++position_;
}

// Into the state, from the work analysed on whichever thread took the file.
bool BatchRun::ReadFile(int index) {
    work_ = &workers_->Take(index);
    TakeOverRead(*work_, state_, state_extent_);
    const ScanReader& reader = work_->area.Reader;
    const std::string& problem = reader.Problem();
    if (!problem.empty()) {
        const std::string path =
            texts_.Directory + "/" + texts_.FileNames[static_cast<std::size_t>(index)];
        file_problems_.push_back("Cannot read the scan file " + QuotedName(path) + ": " + problem);
    }
    const std::vector<std::string>& warnings = reader.Warnings();
    warnings_.insert(warnings_.end(), warnings.begin(), warnings.end());
    return work_->found.is_scan;
}

// The file was measured when it was analysed; the settings' errors are raised here, in the order
// the measurement would raise them.
void BatchRun::Measure() {
    const ScanSettings& scan = settings_.Scan;
    if (scan.OxygenChecked) {
        scan.Vi.Value();
        scan.Vf.Value();
    }
    state_.Peak = work_->area.Peak;
}

void BatchRun::KeepReplicate() {
    const std::optional<double> reported = state_.Peak.PeakHeight;
    if (reported_.Counted() < MaxReplicates) reported_.Add({&reported, 1});
}

// The kept replicates' values wait for the sample's statistics.
void BatchRun::MeasureAnalytes(FileRecord& record) {
    record.Values = std::move(work_->found.values);
    if (!record.Kept) return;
    for (std::size_t k = 0; k < record.Values.size(); ++k) {
        const AnalyteValue& value = record.Values[k];
        if (value.Height() && record.FlagsOf(k).Any()) flagged_kept_[k] = 1;
        kept_[k].Add(value.Quantities);
    }
}

void BatchRun::CompleteAnalytes(FileRecord& record) {
    record.StatisticsByAnalyte.resize(kept_.size());
    for (std::size_t k = 0; k < kept_.size(); ++k)
        record.StatisticsByAnalyte[k] = kept_[k].Statistics();
    CompleteSampleFlags(record);
}

void BatchRun::CompleteSampleFlags(FileRecord& record) {
    record.SampleFlags.resize(kept_.size());
    for (std::size_t k = 0; k < kept_.size(); ++k) {
        QualityFlags& flags = record.SampleFlags[k];
        if (sample_has_non_scan_) flags.Add(QualityFlag::NotScanInSample);
        if (flagged_kept_[k]) flags.Add(QualityFlag::FlaggedReplicate);
        if (kept_[k].Counted() < asked_replicates_) flags.Add(QualityFlag::FewReplicates);
    }
    NoteFlags(SampleFlagged(record), [&record] { return SampleFlagSentence(record); });
}

// Beside the reports, once their locks are held: a run refused by them leaves it alone. Once
// both are emptied, a peaks table of an earlier run that this run will not replace goes at once,
// before any file is read, so that even a run stopped part-way leaves no table of another run
// beside its reports.
void BatchRun::OpenPeaksTable() {
    const std::string path = texts_.Directory + "/" + PeaksTableName;
    if (!reports_fresh_) {
        if (settings_.NeedsPeaksTable) {
            withheld_.push_back("The peaks table " + QuotedName(path) +
                                " was not written, since a report could not be: a run writes "
                                "no other output beside reports that are not all its own.");
        }
        return;
    }
    if (!settings_.NeedsPeaksTable) {
        RemoveEarlierTable("this run writes none");
        return;
    }
    peaks_table_.emplace(path, "peaks table", *settings_.Quantities);
    if (peaks_table_->Failed()) RemoveEarlierTable("this run's peaks table could not be written");
}

// A table that fails part-way (a full disk) will not replace the earlier one, which goes then.
void BatchRun::AddPeaksRows(const FileRecord& record) {
    if (!peaks_table_) return;
    peaks_table_->Add(record);
    if (peaks_table_->Failed()) RemoveEarlierTable("this run's peaks table could not be written");
}

// Kept with the rows written so far, whether the run went through or stopped, as the reports
// keep their lines.
void BatchRun::ClosePeaksTable() {
    if (!peaks_table_) return;
    peaks_table_->Close(true);
    if (peaks_table_->Failed()) RemoveEarlierTable("this run's peaks table could not be written");
}

// Once a run at most: the table's name is looked at only when the run has no table to give it.
void BatchRun::RemoveEarlierTable(std::string_view why) {
    if (std::exchange(earlier_table_looked_at_, true)) return;
    if (auto said = RemoveEarlierPeaksTable(texts_.Directory + "/" + PeaksTableName, why))
        warnings_.push_back(std::move(*said));
}

void BatchRun::WritePlotLine(const FileRecord& record) {
    const SampleStatistics& statistics = *record.Statistics;
    plot_.Write(record.Header.Time + "\t" + record.Header.Aux1 + "\t" + statistics.AverageText +
                "\t" + statistics.DeviationText + "\t" + statistics.ErrorText);
    plot_.EndLine();
}

void BatchRun::Finish() {
    summary_.Close();
    sink_.AppendLine(" ");
    sink_.AppendLine("Job Complete");
    plot_.Close();
    ClosePeaksTable();
}

}  // namespace

RunOutcome RunBatch(const RunSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment) {
    return BatchRun(settings, sink, state, environment).Run();
}

RunOutcome RunBatch(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment) {
    return RunBatch(ConvertRunSettings(settings, environment.decimal_separator), sink, state,
                    environment);
}

}  // namespace kelmarin
