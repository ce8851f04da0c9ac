// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the batch tool writes beside the reports as the run hands over each file: the --details
// table and the --plots pictures.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_record.h"
#include "engine/peaks_table_file.h"
#include "tools/kelmarin-batch/batch_tool.h"
#include "tools/kelmarin-batch/flagged_left_out.h"
#include "tools/kelmarin-batch/output_options.h"
#include "tools/kelmarin-batch/picture_output.h"

namespace kelmarin {

// What the batch tool writes beside the reports, from the record of every file the run hands
// over: the details table and the pictures, each only when asked for. With leave_out_flagged the
// details table's statistics leave the flagged replicates out; the pictures take the option
// themselves.
class FileOutputs final : public RecordOutputs {
public:
    // No picture takes the place of one of `kept`.
    FileOutputs(const OutputOptions& options, const AnalysisSettings& settings,
                const EngineState& state, const std::string& decimal_separator,
                const ProtectedFiles& kept);

    void FileDone(const FileRecord& record) override;
    // After the run: the profile of a completed run, and the table closed.
    void Finish(bool completed) override;

    std::vector<std::string> Problems() const override;
    // After a completed run with leave_out_flagged: what its views left out, per analyte.
    std::vector<std::string> Notes() const override;

private:
    std::string views_;
    std::optional<FlaggedLeftOut> left_out_;
    bool completed_ = false;
    std::optional<PeaksTableFile> details_;
    std::unique_ptr<PictureOutput> pictures_;
};

// Says that the outputs the options ask for were not written because a report could not be.
std::string OutputsWithheld(const OutputOptions& options);

}  // namespace kelmarin
