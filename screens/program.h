#pragma once

namespace kelmarin {

class Application;

// The program's life on an initialised application object: titles it, creates the four windows,
// runs the message loop until the main window closes, and then destroys the windows, a run
// still going having stopped first. An error while the windows are created is shown in the
// error box and ends the program. Returns the exit code.
int RunProgram(Application& application);

}  // namespace kelmarin
