#include "batch_run.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extended_math.h"
#include "number_format.h"
#include "number_text.h"
#include "report_file.h"
#include "run_error.h"

namespace kelmarin {
namespace {

constexpr std::string_view Title = "Kelmarin Summary Analysis (V 1.01)               ";
constexpr std::string_view Heading =
    "File Name      Date       Time      AUX2    Vi      Vf      O2(na)  AVG   SD   SE   status";
constexpr std::size_t RuleWidth = 90;
constexpr std::string_view FieldGap = "   ";
// As wide as the three statistics with their blanks.
constexpr std::string_view NoStatistics = "                  ";

struct SampleStatistics {
    std::string average;
    std::string deviation;
    std::string error;
};

// AVG, SD and SE of the kept replicates, summed in position order.
SampleStatistics Statistics(const double* values, int count) {
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += values[k];
    const double average = sum / count;
    double squares = 0.0;
    for (int k = 0; k < count; ++k) squares += Square(Difference(values[k], average));
    const double deviation = std::sqrt(squares / (count - 1));
    const double error = deviation / std::sqrt(static_cast<double>(count));
    return {FormatFixed3(RoundUp4(average)), FormatFixed3(RoundUp4(deviation)),
            FormatFixed3(RoundUp4(error))};
}

std::string_view Status(const PeakResult& peak) {
    if (peak.MaxFound && peak.MinFound) return "OK ";
    if (peak.MinFound) return "-Vf";
    if (peak.MaxFound) return "-Vi";
    return "-Vf-Vi";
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
    void WriteSummaryHeader();
    void ProcessFile(int index);
    void ReadFile(int index);
    void Measure();
    void KeepReplicate();
    void WriteMeasurement(bool completes_sample);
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
    std::vector<std::string> file_problems_;
    // The kept replicates of the current sample that were scan files, in position order.
    std::array<double, MaxReplicates> kept_{};
    int kept_count_ = 0;
};

RunOutcome BatchRun::Run() {
    RunOutcome outcome;
    try {
        Start();
        for (int index = 0; index < file_count_; ++index) {
            if (environment_.stop_requested && environment_.stop_requested()) {
                throw RunError("The run was stopped before file " + std::to_string(index + 1) +
                               " of " + std::to_string(file_count_) + ".");
            }
            ProcessFile(index);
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
    return outcome;
}

void BatchRun::Start() {
    state_.RunTimeStamp = environment_.time_of_day ? environment_.time_of_day() : std::string();
    file_count_ = settings_.FileCount();
    replicates_ = StrToInt(settings_.ReplicatesText());
    omit_count_ = StrToInt(settings_.OmitText());
    CheckSampleSettings();
    const std::string directory = settings_.Directory();
    summary_.Create(directory + "/" + SummaryReportName);
    plot_.Create(directory + "/" + PlotReportName);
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

void BatchRun::WriteSummaryHeader() {
    const auto line = [this](std::string_view a, std::string_view b = {}) {
        summary_.Write(a);
        summary_.Write(b);
        summary_.EndLine();
    };
    line(Title, state_.RunTimeStamp);
    line("");
    line("");
    line("Data output for:     ", settings_.Directory());
    line("Input variables for analysis:");
    line("   Moving average window (+/-): ", settings_.SmoothingText());
    line("   Number of replicates:   ", settings_.ReplicatesText());
    line("   Ignore first x replicate(s): x =", settings_.OmitText());
    if (settings_.OxygenChecked()) {
        line("   Oxygen -  Vi: " + settings_.ViText() + "   Vf: ", settings_.VfText());
    }
    line("");
    line(std::string(RuleWidth, '='));
    line(Heading);
    line(std::string(RuleWidth, '-'));
}

void BatchRun::ProcessFile(int index) {
    if (position_ > replicates_) position_ = 1;
    if (position_ == 1) kept_count_ = 0;
    ReadFile(index);
    const ScanHeader& header = state_.header;
    if (header.FileLabel == NotScanDataFile) {
        sink_.AppendLine(header.FileLabel);
        ++position_;
        return;
    }
    for (const std::string* field :
         {&header.FileLabel, &header.Date, &header.Time, &header.Aux1, &header.Aux2}) {
        summary_.Write(*field);
        summary_.Write(FieldGap);
    }
    Measure();
    if (position_ > omit_count_) KeepReplicate();
    WriteMeasurement(position_ == replicates_);
    sink_.AppendLine(
        header.FileLabel + "   " +
        FormatGeneral(RoundUp4(state_.peak.PeakHeight), environment_.decimal_separator));
    ++position_;
}

void BatchRun::ReadFile(int index) {
    state_.scan.ClearForNextFile();
    const auto name = settings_.FileName(index);
    if (!name) {
        state_.header.FileLabel = NotScanDataFile;
        return;
    }
    const std::string path = settings_.Directory() + "/" + *name;
    state_.reader.ReadScanFile(path, settings_.SmoothingText(), state_.scan, state_.header);
    const std::string& problem = state_.reader.Problem();
    if (!problem.empty())
        file_problems_.push_back("Cannot read the scan file '" + path + "': " + problem);
}

// Without the oxygen setting nothing is measured, and the file shows the never-measured state
// rather than an earlier file's values.
void BatchRun::Measure() {
    if (!settings_.OxygenChecked()) {
        state_.peak = PeakResult{};
        return;
    }
    const auto vi =
        static_cast<float>(StrToFloat(settings_.ViText(), environment_.decimal_separator));
    const auto vf =
        static_cast<float>(StrToFloat(settings_.VfText(), environment_.decimal_separator));
    MeasureOxygenPeak(state_.scan, vi, vf, state_.peak);
}

void BatchRun::KeepReplicate() {
    if (kept_count_ < MaxReplicates)
        kept_[static_cast<std::size_t>(kept_count_++)] = state_.peak.PeakHeight;
}

void BatchRun::WriteMeasurement(bool completes_sample) {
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
        const SampleStatistics statistics = Statistics(kept_.data(), kept_count_);
        summary_.Write(statistics.average + " " + statistics.deviation + " " + statistics.error +
                       " ");
        plot_.Write(state_.header.Time + "\t" + state_.header.Aux1 + "\t" + statistics.average +
                    "\t" + statistics.deviation + "\t" + statistics.error);
        plot_.EndLine();
    } else {
        summary_.Write(NoStatistics);
    }
    summary_.Write(Status(peak));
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
