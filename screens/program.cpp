// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <exception>
#include <memory>

#include "engine/system_error_text.h"
#include "framework/application.h"
#include "framework/error_box.h"
#include "screens/forms.h"

namespace kelmarin {
namespace {

// The directory the file selection screen opens in: `requested` when it can be opened, else the
// working directory, once the error box has said why not.
QString StartDirectory(const std::optional<std::string>& requested) {
    if (!requested) return QDir::currentPath();
    const int descriptor = ::open(requested->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return QDir(QFile::decodeName(QByteArray::fromStdString(*requested))).absolutePath();
    }
    const std::string reason = SystemErrorText(errno);
    ShowErrorBox(QStringLiteral("Cannot open the directory '%1': %2")
                     .arg(QFile::decodeName(QByteArray::fromStdString(*requested)),
                          QString::fromStdString(reason)));
    return QDir::currentPath();
}

}  // namespace

int RunProgram(Application& application, const std::optional<std::string>& start_directory,
               const std::function<void(Forms&)>& created) {
    std::unique_ptr<Forms> forms;
    try {
        application.SetTitle(QStringLiteral("Kelmarin"));
        forms = std::make_unique<Forms>(StartDirectory(start_directory));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
        return 0;
    }
    if (created) created(*forms);
    return application.Run();
}

}  // namespace kelmarin
