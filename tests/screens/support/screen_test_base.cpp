// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/screens/support/screen_test_base.h"

#include <utility>

#include "screens/file_manager.h"
#include "screens/forms.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"
#include "tests/screens/support/screen_suite.h"

namespace kelmarin::test_support {

ScreenTestBase::ScreenTestBase(Windows windows, Modals modals)
    : windows_(windows), modals_(modals) {}

ScreenTestBase::~ScreenTestBase() = default;

void ScreenTestBase::OpenWindows() {
    forms_ = std::make_unique<Forms>();
}

void ScreenTestBase::OpenWindows(const QString& start_directory) {
    forms_ = std::make_unique<Forms>(start_directory);
}

void ScreenTestBase::CloseWindows() {
    forms_.reset();
}

TFileScreen& ScreenTestBase::Files() const {
    return *forms_->FileScreen;
}

TAnalysisInput& ScreenTestBase::Settings() const {
    return *forms_->AnalysisInput;
}

TReviewScreen& ScreenTestBase::Review() const {
    return *forms_->ReviewScreen;
}

TListFileForm& ScreenTestBase::Viewer() const {
    return *forms_->ListFileForm;
}

ModalWatch& ScreenTestBase::Boxes() const {
    return *boxes_;
}

void ScreenTestBase::WatchBoxes(std::function<void(QWidget*)> act) {
    // The watch before stops first: two would race for the same window.
    boxes_.reset();
    boxes_ = std::make_unique<ModalWatch>(std::move(act));
}

void ScreenTestBase::StopWatchingBoxes() {
    boxes_.reset();
}

const TempDir& ScreenTestBase::Directory() const {
    if (!directory_) directory_.emplace();
    return *directory_;
}

// QtTest installs its own message handler when the suite starts, so the filter goes on top of it
// here rather than in main.
void ScreenTestBase::initTestCase() {
    FilterPlatformNoise();
}

void ScreenTestBase::init() {
    if (windows_ == Windows::PerCase) OpenWindows();
    if (modals_ == Modals::ClosedForEachCase) WatchBoxes();
}

void ScreenTestBase::cleanup() {
    if (windows_ == Windows::PerCase) CloseWindows();
    // The windows go first, while the watch still closes whatever they show on their way out.
    StopWatchingBoxes();
    if (windows_ == Windows::PerCase) {
        ForgetExitRequest();
        directory_.reset();
    }
}

void ScreenTestBase::cleanupTestCase() {
    CloseWindows();
    directory_.reset();
}

}  // namespace kelmarin::test_support

// Moc'ed here, with this source, so that the library's own moc file stays empty.
#include "moc_screen_test_base.cpp"
