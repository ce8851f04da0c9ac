// SPDX-License-Identifier: GPL-3.0-or-later
// The batch tool of a build without the desktop part, which has no plots.
#include "tools/kelmarin-batch/picture_output.h"

namespace kelmarin {

bool PicturesAvailable() {
    return false;
}

std::unique_ptr<PictureOutput> MakePictureOutput(const OutputOptions&, const AnalysisSettings&,
                                                 const EngineState&, const std::string&,
                                                 const ProtectedFiles&) {
    return nullptr;
}

}  // namespace kelmarin
