// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The quality flags of a scan file, a sample or a run's settings put into sentences, which the
// run hands back among its warnings.

#include <optional>
#include <string>

#include "engine/file_record.h"

namespace kelmarin {

// Whether a scan file, or the sample `completing` completes, carries any flag: cheap, for a run
// that words only as many flags as it keeps.
bool FileFlagged(const FileRecord& record);
bool SampleFlagged(const FileRecord& completing);

// The flags of a scan file's measurements in one sentence naming the file, each analyte and
// its flags in words; nothing when none is flagged. The file and the analytes are named as
// QuotedName quotes them, each analyte's name cut to ShownName. A window that holds no point of the
// scan also gets the span of the scan's potentials, with the sign the file writes and the sign Vi
// and Vf are typed with, so that a window typed with the file's own sign is plain to see.
std::optional<std::string> FileFlagSentence(const FileRecord& record);

// The flags of the sample `completing` completes, in one sentence; nothing when none is flagged.
std::optional<std::string> SampleFlagSentence(const FileRecord& completing);

// The flags of a run's settings, in one sentence; nothing when none is flagged.
std::optional<std::string> RunFlagSentence(QualityFlags flags, int replicates, int omit_count);

}  // namespace kelmarin
