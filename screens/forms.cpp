// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/forms.h"

#include <QDir>

#include "framework/file_name_text.h"
#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"

namespace kelmarin {
namespace {

std::string Bytes(const QString& name) {
    return FileNameBytes(name).toStdString();
}

}  // namespace

// A window that fails to build takes the ones before it along, last created first, as members
// of a half-made object go.
Forms::Forms(const QString& start_directory) : engine_state_(std::make_unique<EngineState>()) {
    FileScreen = std::make_unique<TFileScreen>(start_directory);
    FileScreen->MakeMainForm();
    ReviewScreen =
        std::make_unique<TReviewScreen>(*engine_state_, [this] { return RunSettings(); });
    ListFileForm = std::make_unique<TListFileForm>();
    AnalysisInput = std::make_unique<TAnalysisInput>();
    ConnectFlow();
}

Forms::Forms() : Forms(QDir::currentPath()) {}

// The run's worker is stopped while every window still stands; the windows then go as members
// do, last created first.
Forms::~Forms() {
    ReviewScreen->StopRun();
}

// Direct connections: each answer runs inside the handler that asked, so an error it raises
// reaches that handler's error box, and the handler goes on only once the answer is done.
void Forms::ConnectFlow() {
    TFileScreen* files = FileScreen.get();
    TAnalysisInput* settings = AnalysisInput.get();
    TReviewScreen* review = ReviewScreen.get();

    QObject::connect(files, &TFileScreen::NextAsked, settings, &Form::Show);
    QObject::connect(
        files, &TFileScreen::ViewAsked, ListFileForm.get(),
        [this](const QString& directory, const QString& name) { ViewFile(directory, name); });
    // Each screen of the flow, once shown, minimises the one before it.
    QObject::connect(settings, &Form::OnShow, files, &Form::SetMinimizedState);
    QObject::connect(review, &Form::OnShow, settings, &Form::SetMinimizedState);
    QObject::connect(
        settings, &TAnalysisInput::NextAsked, review,
        [files, review](const QString& replicates, const QString& omit, const QString& points) {
            review->ShowChoices(replicates, omit, points, files->ChosenNames());
            review->Show();
        });
    QObject::connect(review, &TReviewScreen::StartOverAsked, files, [files, settings] {
        settings->CloseForm();
        files->SetNormalState();
    });
    QObject::connect(review, &TReviewScreen::ExitAsked, files, [files, settings] {
        settings->CloseForm();
        files->CloseForm();
    });
}

AnalysisSettings Forms::RunSettings() const {
    AnalysisSettings settings = AnalysisInput->ChosenSettings();
    settings.Directory = Bytes(FileScreen->ShownDirectory());
    for (const QString& name : FileScreen->ChosenNames()) settings.FileNames.push_back(Bytes(name));
    return settings;
}

void Forms::ViewFile(const QString& directory, const QString& name) {
    ListFileForm->Open(directory, name, AnalysisInput->ChosenSettings());
    ListFileForm->ShowModal();
}

}  // namespace kelmarin
