// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/application.h"

#include "framework/form.h"
#include "framework/handler.h"

namespace kelmarin {

Application::Application(int& argc, char** argv) : application_(argc, argv) {
    // Windows only hide when closed; the program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
}

void Application::SetTitle(const QString& title) {
    // The display name, left unset, reads as this name.
    QApplication::setApplicationName(title);
}

QString Application::Title() const {
    return QApplication::applicationDisplayName();
}

int Application::Run(Form& main_form) {
    RunHandler([&main_form] { main_form.Show(); });
    QApplication::exec();
    return 0;
}

void Application::Terminate() {
    QCoreApplication::exit(0);
}

}  // namespace kelmarin
