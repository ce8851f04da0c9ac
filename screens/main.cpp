// kelmarin: the desktop program.

#include <QByteArray>

#include "engine/standard_descriptors.h"
#include "framework/application.h"
#include "screens/program.h"

int main(int argc, char** argv) {
    kelmarin::OpenStandardDescriptors();
    // Assistive tools reach the windows through AT-SPI even when no screen reader asked first.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    kelmarin::Application application(argc, argv);
    return kelmarin::RunProgram(application);
}
