// kelmarin: the desktop program.

#include <QByteArray>
#include <exception>

#include "application.h"
#include "error_box.h"
#include "forms.h"
#include "last_screen.h"

int main(int argc, char** argv) {
    // Assistive tools reach the windows through AT-SPI even when no screen reader asked first.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    kelmarin::Application application(argc, argv);
    try {
        application.SetTitle(QStringLiteral("Kelmarin"));
        kelmarin::CreateForms();
    } catch (const std::exception& error) {
        kelmarin::ShowErrorBox(QString::fromUtf8(error.what()));
        return 0;
    }
    const int exit_code = application.Run();
    // A run still going stops before its next file; the windows it reports to go after it.
    kelmarin::ReviewScreen->StopRun();
    kelmarin::DestroyForms();
    return exit_code;
}
