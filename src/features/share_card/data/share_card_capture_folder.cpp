/*
 * Names the capture folder and its files and gets the folder ready for a new picture. prepare
 * creates or checks the folder first and deletes only after the ownership check has passed.
 */
#include "features/share_card/data/share_card_capture_folder.h"

#include "base/log.h"
#include "platform/paths/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillet {

QString ShareCardCaptureFolder::folderName() { return QStringLiteral("quillet_share_cards") + AppPaths::userSuffix(); }

// The prefix and ending must stay in step with the "tallibo_*.png" filter in prepare, or old
// captures would no longer be found.
QString ShareCardCaptureFolder::fileName(const QString& typeKey, qint64 epochMs) {
    return QStringLiteral("tallibo_") + typeKey + QLatin1Char('_') + QString::number(epochMs) + QStringLiteral(".png");
}

Result<QString> ShareCardCaptureFolder::prepare(const QString& temporaryFolder) {
    if (temporaryFolder.isEmpty() || !QFileInfo(temporaryFolder).isDir())
        return Failure(QStringLiteral("temporary folder missing"));
    const QString folder = QDir(temporaryFolder).filePath(folderName());
    const QFileInfo info(folder);
    // exists() follows links, so a dangling link reads as missing; the second test keeps it from
    // being taken for a free name.
    if (!info.exists() && !info.isSymLink()) {
        if (!AppPaths::makePrivateFolder(folder)) return Failure(QStringLiteral("share card folder not created"));
    }
    // In a temporary folder that others write to, a link or another user's
    // folder under our name could point the deletions below elsewhere.
    if (!AppPaths::isOwnFolderIn(folder, temporaryFolder)) return Failure(QStringLiteral("share card folder is not the app's own"));
    QDir dir(folder);
    const QFileInfoList earlier = dir.entryInfoList({QStringLiteral("tallibo_*.png")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : earlier) {
        if (file.isSymLink() || !file.isFile()) continue;
        // A capture that cannot be deleted is only logged; the folder is still usable.
        if (!QFile::remove(file.absoluteFilePath()))
            log::warning(u"ShareCard", QStringLiteral("[ShareCard] earlier capture not deleted"));
    }
    return Success<QString>{folder};
}

}  // namespace quillet
