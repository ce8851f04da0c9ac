// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop program's whole life, from the windows' creation to their end, shared by main and
// the screen tests.

#include <functional>
#include <optional>
#include <string>

namespace kelmarin {

class Application;
class Forms;

// The program's life on an initialised application object: titles it, creates the four windows,
// runs the message loop until the main window closes, and then destroys the windows, a run
// still going having stopped first. An error while the windows are created is shown in the
// error box and ends the program. Returns the exit code.
//
// Given a start directory, the file selection screen opens in it rather than in the working
// directory; one that cannot be opened is named in the error box, and the screen opens in the
// working directory as usual. `created`, when given, is called with the windows once they exist
// and before the message loop runs: a test's way in. The program itself passes nothing.
int RunProgram(Application& application,
               const std::optional<std::string>& start_directory = std::nullopt,
               const std::function<void(Forms&)>& created = {});

}  // namespace kelmarin
