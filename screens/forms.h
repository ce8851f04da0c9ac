#pragma once

namespace kelmarin {

class TFileScreen;
class TReviewScreen;
class TListFileForm;
class TAnalysisInput;

// The program's four windows, created once at start-up and alive until it ends; the handlers
// reach each other's windows through them.
extern TFileScreen* FileScreen;
extern TReviewScreen* ReviewScreen;
extern TListFileForm* ListFileForm;
extern TAnalysisInput* AnalysisInput;

// Creates the four windows, hidden, in this order: FileScreen (the main window), ReviewScreen,
// ListFileForm, AnalysisInput.
void CreateForms();
// Destroys them, last created first, once a run still going has stopped: its lines go to
// ReviewScreen.
void DestroyForms();

}  // namespace kelmarin
