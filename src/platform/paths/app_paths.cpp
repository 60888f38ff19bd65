/*
 * Locates and creates the application's folder and checks folders in places shared with other
 * programs. The support folder comes from the override if one is set, otherwise from the platform,
 * and its permissions are set again on each request.
 */
#include "platform/paths/app_paths.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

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
    if (!makePrivateFolder(folder)) throw Error(QStringLiteral("Cannot create the application-support folder ") + folder);
    // The ledger and the preferences inside are personal: this user's alone,
    // also where an older version left the folder open to others.
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return folder;
}

bool AppPaths::makePrivateFolder(const QString& folder) {
    // isDir() follows links, so a link to a folder counts as existing.
    if (QFileInfo(folder).isDir()) return true;
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return true;
}

bool AppPaths::isOwnFolderIn(const QString& folder, const QString& parent) {
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir()) return false;
    // Resolving both parents makes different spellings of one place equal, for example when one
    // path passes through a link. Only a direct child passes: /tmp/a/b is not in /tmp, because its
    // parent is /tmp/a.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(parent).canonicalFilePath()) return false;
#if !defined(Q_OS_WIN)
    if (info.ownerId() != ::getuid()) return false;
#endif
    return true;
}

QString AppPaths::userSuffix() {
#if defined(Q_OS_WIN)
    return {};
#else
    // User id 1000 gives "_1000".
    return QLatin1Char('_') + QString::number(::getuid());
#endif
}

void AppPaths::setApplicationSupportFolderOverride(const QString& folder) { folderOverride() = folder; }

}  // namespace quillet
