#pragma once

#include <optional>
#include <string>

namespace kelmarin {

class Application;

// The program's life on an initialised application object: titles it, creates the four windows,
// runs the message loop until the main window closes, and then destroys the windows, a run
// still going having stopped first. An error while the windows are created is shown in the
// error box and ends the program. Returns the exit code.
//
// Given a start directory, the program first makes it the working directory, in which the file
// selection screen opens; one that cannot be entered is named in the error box, and the program
// goes on in the working directory it has.
int RunProgram(Application& application,
               const std::optional<std::string>& start_directory = std::nullopt);

}  // namespace kelmarin
