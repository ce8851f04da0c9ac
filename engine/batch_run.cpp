// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/batch_run.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/extended_math.h"
#include "engine/number_format.h"
#include "engine/number_text.h"
#include "engine/quoted_excerpt.h"
#include "engine/report_file.h"
#include "engine/run_error.h"
#include "engine/scan_analysis.h"

namespace kelmarin {
namespace {

// Deliberate: the title keeps the blanks before the time stamp, as the reports have always had
// them (batch_run_test's HeaderText and the golden reports pin them).
constexpr std::string_view Title = "Kelmarin Summary Analysis (V 1.01)               ";
constexpr std::string_view Heading =
    "File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   status";
constexpr std::size_t RuleWidth = 90;
constexpr std::string_view FieldGap = "   ";
// As wide as the three statistics with their blanks.
constexpr std::string_view NoStatistics = "                  ";

// AVG, SD and SE of the kept replicates, summed in position order.
SampleStatistics Statistics(const double* values, int count) {
    SampleStatistics statistics;
    statistics.Kept.assign(values, values + count);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += values[k];
    const double average = sum / count;
    double squares = 0.0;
    for (int k = 0; k < count; ++k) squares += Square(Difference(values[k], average));
    statistics.Average = average;
    statistics.Deviation = std::sqrt(squares / (count - 1));
    statistics.Error = statistics.Deviation / std::sqrt(static_cast<double>(count));
    statistics.AverageText = FormatFixed3(RoundUp4(statistics.Average));
    statistics.DeviationText = FormatFixed3(RoundUp4(statistics.Deviation));
    statistics.ErrorText = FormatFixed3(RoundUp4(statistics.Error));
    return statistics;
}

class BatchRun {
public:
    BatchRun(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
             const RunEnvironment& environment)
        : settings_(settings), sink_(sink), state_(state), environment_(environment) {}

    RunOutcome Run();

private:
    void Start();
    void CheckSampleSettings() const;
    void OpenReports();
    void WriteSummaryHeader();
    void ProcessFile(int index);
    bool ReadFile(int index);
    void KeepReplicate();
    void WriteMeasurement(bool completes_sample, FileRecord& record);
    void Finish();

    const AnalysisSettings& settings_;
    ResultSink& sink_;
    EngineState& state_;
    const RunEnvironment& environment_;

    ReportFile summary_{"summary report"};
    ReportFile plot_{"plot report"};
    int file_count_ = 0;
    int replicates_ = 0;
    int omit_count_ = 0;
    int position_ = 1;
    int sample_ = 0;
    std::vector<std::string> file_problems_;
    std::vector<std::string> warnings_;
    // The kept replicates of the current sample that were scan files, in position order.
    std::array<double, MaxReplicates> kept_{};
    int kept_count_ = 0;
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
            outcome.files_done = index + 1;
        }
        Finish();
        outcome.completed = true;
    } catch (const std::exception& error) {
        outcome.failure = error.what();
        summary_.Close();
        plot_.Close();
    }
    for (const ReportFile* report : {&summary_, &plot_}) {
        if (report->Problem()) outcome.report_problems.push_back(*report->Problem());
    }
    outcome.file_problems = std::move(file_problems_);
    outcome.warnings = std::move(warnings_);
    return outcome;
}

void BatchRun::Start() {
    state_.RunTimeStamp = environment_.time_of_day ? environment_.time_of_day() : std::string();
    file_count_ = static_cast<int>(settings_.FileNames.size());
    replicates_ = StrToInt(settings_.ReplicatesText);
    omit_count_ = StrToInt(settings_.OmitText);
    CheckSampleSettings();
    OpenReports();
    WriteSummaryHeader();
    position_ = 1;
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
    summary_.Open(settings_.Directory + "/" + SummaryReportName);
    if (!summary_.Busy()) plot_.Open(settings_.Directory + "/" + PlotReportName);
    if (summary_.Busy() || plot_.Busy()) {
        summary_.Release();
        plot_.Release();
        throw RunError("Another run is writing the reports in " + QuotedName(settings_.Directory) +
                       "; this run stopped before reading any file and left both reports as "
                       "they were.");
    }
    if (environment_.reports_locked) environment_.reports_locked();
    summary_.Empty();
    plot_.Empty();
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
    line("Data output for:     ", settings_.Directory);
    line("Input variables for analysis:");
    line("   Moving average window (+/-): ", settings_.SmoothingText);
    line("   Number of replicates:   ", settings_.ReplicatesText);
    line("   Ignore first x replicate(s): x =", settings_.OmitText);
    if (settings_.OxygenChecked) {
        line("   Oxygen -  Vi: " + settings_.ViText + "   Vf: ", settings_.VfText);
    }
    line("");
    line(std::string(RuleWidth, '='));
    line(Heading);
    line(std::string(RuleWidth, '-'));
}

void BatchRun::ProcessFile(int index) {
    if (position_ > replicates_) position_ = 1;
    if (position_ == 1) {
        kept_count_ = 0;
        ++sample_;
    }
    FileRecord record;
    record.ListPosition = index + 1;
    record.Sample = sample_;
    record.ReplicatePosition = position_;
    record.Name = settings_.FileNames[static_cast<std::size_t>(index)];
    record.IsScan = ReadFile(index);
    const ScanHeader& header = state_.header;
    if (!record.IsScan) {
        sink_.AppendLine(header.FileLabel);
        sink_.FileDone(record);
        ++position_;
        return;
    }
    SmoothScanStep(settings_.SmoothingText, state_);
    for (const std::string* field :
         {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2}) {
        summary_.Write(*field);
        summary_.Write(FieldGap);
    }
    MeasureScanStep(settings_, environment_.decimal_separator, state_);
    record.Kept = position_ > omit_count_ && kept_count_ < MaxReplicates;
    if (position_ > omit_count_) KeepReplicate();
    WriteMeasurement(position_ == replicates_, record);
    sink_.AppendLine(
        header.FileLabel + "   " +
        FormatGeneral(RoundUp4(state_.peak.PeakHeight), environment_.decimal_separator));
    record.Header = header;
    record.PointCount = state_.scan.ScanPointCount;
    record.Peak = state_.peak;
    record.Status = PeakStatus(state_.peak);
    sink_.FileDone(record);
    ++position_;
}

bool BatchRun::ReadFile(int index) {
    const std::string path =
        settings_.Directory + "/" + settings_.FileNames[static_cast<std::size_t>(index)];
    const bool is_scan = ReadScanStep(path, state_);
    const std::string& problem = state_.reader.Problem();
    if (!problem.empty())
        file_problems_.push_back("Cannot read the scan file " + QuotedName(path) + ": " + problem);
    const std::vector<std::string>& warnings = state_.reader.Warnings();
    warnings_.insert(warnings_.end(), warnings.begin(), warnings.end());
    return is_scan;
}

void BatchRun::KeepReplicate() {
    if (kept_count_ < MaxReplicates)
        kept_[static_cast<std::size_t>(kept_count_++)] = state_.peak.PeakHeight;
}

void BatchRun::WriteMeasurement(bool completes_sample, FileRecord& record) {
    const PeakResult& peak = state_.peak;
    std::string columns;
    AppendFixed3(columns, RoundUp4(peak.MinPotential));
    columns += FieldGap;
    AppendFixed3(columns, RoundUp4(peak.MaxPotential));
    columns += FieldGap;
    AppendFixed3(columns, RoundUp4(peak.PeakHeight));
    columns += FieldGap;
    summary_.Write(columns);

    // A sample needs two scans among its kept replicates for a standard deviation.
    if (completes_sample && kept_count_ >= 2) {
        const SampleStatistics& statistics =
            record.Statistics.emplace(Statistics(kept_.data(), kept_count_));
        summary_.Write(statistics.AverageText + " " + statistics.DeviationText + " " +
                       statistics.ErrorText + " ");
        plot_.Write(state_.header.Time + "\t" + state_.header.Aux1 + "\t" + statistics.AverageText +
                    "\t" + statistics.DeviationText + "\t" + statistics.ErrorText);
        plot_.EndLine();
    } else {
        summary_.Write(NoStatistics);
    }
    summary_.Write(PeakStatus(peak));
    summary_.EndLine();
}

void BatchRun::Finish() {
    summary_.Close();
    sink_.AppendLine(" ");
    sink_.AppendLine("Job Complete");
    plot_.Close();
}

}  // namespace

RunOutcome RunBatch(const AnalysisSettings& settings, ResultSink& sink, EngineState& state,
                    const RunEnvironment& environment) {
    return BatchRun(settings, sink, state, environment).Run();
}

}  // namespace kelmarin
