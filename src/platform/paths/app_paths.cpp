#include "platform/paths/app_paths.h"

#include "base/error.h"

#include <QDir>
#include <QStandardPaths>

namespace quillet {

namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}
}  // namespace

QString AppPaths::applicationSupportFolder() {
    QString folder = folderOverride();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty()) throw Error(QStringLiteral("The platform names no application-support folder"));
    if (!QDir().mkpath(folder)) throw Error(QStringLiteral("Cannot create the application-support folder ") + folder);
    return folder;
}

void AppPaths::setApplicationSupportFolderOverride(const QString& folder) { folderOverride() = folder; }

}  // namespace quillet
