// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/forms.h"

#include <QDir>

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"

namespace kelmarin {

// A window that fails to build takes the ones before it along, last created first, as members
// of a half-made object go.
Forms::Forms(const QString& start_directory) {
    FileScreen = std::make_unique<TFileScreen>(*this, start_directory);
    Form::SetMainForm(FileScreen.get());
    ReviewScreen = std::make_unique<TReviewScreen>(*this);
    ListFileForm = std::make_unique<TListFileForm>();
    AnalysisInput = std::make_unique<TAnalysisInput>(*this);
}

Forms::Forms() : Forms(QDir::currentPath()) {}

// The run's worker is stopped while every window still stands; the windows then go as members
// do, last created first.
Forms::~Forms() {
    ReviewScreen->StopRun();
}

}  // namespace kelmarin
