#include "screens/forms.h"

#include "screens/file_manager.h"
#include "screens/last_screen.h"
#include "screens/list_file.h"
#include "screens/next_screen.h"

namespace kelmarin {

TFileScreen* FileScreen = nullptr;
TReviewScreen* ReviewScreen = nullptr;
TListFileForm* ListFileForm = nullptr;
TAnalysisInput* AnalysisInput = nullptr;

void CreateForms() {
    FileScreen = new TFileScreen;
    Form::SetMainForm(FileScreen);
    ReviewScreen = new TReviewScreen;
    ListFileForm = new TListFileForm;
    AnalysisInput = new TAnalysisInput;
}

void DestroyForms() {
    if (ReviewScreen != nullptr) ReviewScreen->StopRun();
    delete AnalysisInput;
    AnalysisInput = nullptr;
    delete ListFileForm;
    ListFileForm = nullptr;
    delete ReviewScreen;
    ReviewScreen = nullptr;
    delete FileScreen;
    FileScreen = nullptr;
    Form::SetMainForm(nullptr);
}

}  // namespace kelmarin
