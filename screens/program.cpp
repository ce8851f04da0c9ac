#include "screens/program.h"

#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <exception>

#include "engine/system_error_text.h"
#include "framework/application.h"
#include "framework/error_box.h"
#include "screens/forms.h"

namespace kelmarin {
namespace {

void EnterStartDirectory(const std::string& directory) {
    if (chdir(directory.c_str()) == 0) return;
    const std::string reason = SystemErrorText(errno);
    ShowErrorBox(QStringLiteral("Cannot open the directory '%1': %2")
                     .arg(QFile::decodeName(directory.c_str()), QString::fromStdString(reason)));
}

}  // namespace

int RunProgram(Application& application, const std::optional<std::string>& start_directory) {
    try {
        application.SetTitle(QStringLiteral("Kelmarin"));
        if (start_directory) EnterStartDirectory(*start_directory);
        CreateForms();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        DestroyForms();
        return 0;
    }
    const int exit_code = application.Run();
    DestroyForms();
    return exit_code;
}

}  // namespace kelmarin
