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
#include "screens/file_manager.h"
#include "screens/forms.h"

namespace kelmarin {
namespace {

// Why the file selection screen cannot open `requested`, or nothing when it can. The screen
// browses by text, so a name whose bytes do not survive decoding could not be shown.
std::optional<QString> CannotOpen(const std::string& requested, const QString& decoded) {
    const int descriptor = ::open(requested.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return QString::fromStdString(SystemErrorText(errno));
    ::close(descriptor);
    if (QFile::encodeName(decoded).toStdString() != requested)
        return QStringLiteral("its name is not UTF-8, which the file list cannot show");
    return std::nullopt;
}

// The directory the file selection screen opens in: `requested` when it can be opened, else the
// working directory, once the error box has said why not.
QString StartDirectory(const std::optional<std::string>& requested) {
    if (!requested) return QDir::currentPath();
    const QString decoded = QFile::decodeName(QByteArray::fromStdString(*requested));
    const std::optional<QString> reason = CannotOpen(*requested, decoded);
    if (!reason) return decoded;
    ShowErrorBox(QStringLiteral("Cannot open the directory '%1': %2").arg(decoded, *reason));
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
    return application.Run(*forms->FileScreen);
}

}  // namespace kelmarin
