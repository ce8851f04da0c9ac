#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelmarin {

// What a run takes from whoever starts it: the directory and ordered file names, and the
// settings as the texts the user typed. The run reads each value at its own moment.
class AnalysisSettings {
public:
    virtual ~AnalysisSettings() = default;

    virtual std::string Directory() const = 0;
    virtual int FileCount() const = 0;
    // The name at `index`, or nothing when the list no longer holds that entry.
    virtual std::optional<std::string> FileName(int index) const = 0;
    virtual std::string ReplicatesText() const = 0;
    virtual std::string OmitText() const = 0;
    virtual std::string SmoothingText() const = 0;
    virtual bool OxygenChecked() const = 0;
    virtual std::string ViText() const = 0;
    virtual std::string VfText() const = 0;
};

// Settings taken all at once, for callers that hand a run its values before it starts.
struct SettingsSnapshot final : AnalysisSettings {
    std::string directory;
    std::vector<std::string> file_names;
    std::string replicates_text = "3";
    std::string omit_text = " 1";
    std::string smoothing_text = "9";
    bool oxygen_checked = true;
    std::string vi_text = "0.17";
    std::string vf_text = "0.66";

    std::string Directory() const override { return directory; }
    int FileCount() const override { return static_cast<int>(file_names.size()); }
    std::optional<std::string> FileName(int index) const override {
        if (index < 0 || index >= FileCount()) return std::nullopt;
        return file_names[static_cast<std::size_t>(index)];
    }
    std::string ReplicatesText() const override { return replicates_text; }
    std::string OmitText() const override { return omit_text; }
    std::string SmoothingText() const override { return smoothing_text; }
    bool OxygenChecked() const override { return oxygen_checked; }
    std::string ViText() const override { return vi_text; }
    std::string VfText() const override { return vf_text; }
};

// Receives the result lines of a run, whole and in order.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
};

}  // namespace kelmarin
