#include "screens/program.h"

#include <QString>
#include <exception>

#include "framework/application.h"
#include "framework/error_box.h"
#include "screens/forms.h"

namespace kelmarin {

int RunProgram(Application& application) {
    try {
        application.SetTitle(QStringLiteral("Kelmarin"));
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
