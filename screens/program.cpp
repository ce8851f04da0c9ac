#include "screens/program.h"

#include <QString>
#include <exception>
#include <memory>

#include "framework/application.h"
#include "framework/error_box.h"
#include "screens/forms.h"

namespace kelmarin {

int RunProgram(Application& application, const std::function<void(Forms&)>& created) {
    std::unique_ptr<Forms> forms;
    try {
        application.SetTitle(QStringLiteral("Kelmarin"));
        forms = std::make_unique<Forms>();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return 0;
    }
    if (created) created(*forms);
    return application.Run();
}

}  // namespace kelmarin
