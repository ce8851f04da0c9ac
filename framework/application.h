// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop program's application object: its title, its message loop and the way to end it.
// The program and each screen suite make one.

#include <QApplication>
#include <QString>

namespace kelmarin {

class Form;

// The application object: its title (shown on the task bar and as the error box's caption), the
// message loop that shows the main window first, and the request to end.
class Application {
public:
    Application(int& argc, char** argv);

    // The application's name, shown by the task bar and the error box. No display name is set
    // beside it: Qt would add that to every window's title bar.
    static void SetTitle(const QString& title);
    QString Title() const;

    // Shows `main_form` and runs the message loop until Terminate; returns exit code 0.
    int Run(Form& main_form);
    // Ends the message loop, whatever the windows think of it.
    static void Terminate();

private:
    QApplication application_;
};

}  // namespace kelmarin
