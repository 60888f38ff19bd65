/*
 * Hands out one temporary folder per share and keeps a list of those not yet removed. A folder
 * leaves the list through release when its share completes, or through removeAll at the next
 * create or at quit. Both end in removeFolder, which checks the path again before it deletes.
 */
#include "features/expense_image/data/receipt_share_folders.h"

#include "base/error.h"
#include "base/log.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillet {

namespace {
const QString kPrefix = QStringLiteral("receipt_share");
}

ReceiptShareFolders& ReceiptShareFolders::instance() {
    static ReceiptShareFolders folders;
    return folders;
}

QString ReceiptShareFolders::create() {
    removeAll();
    // Without an application object there is nothing to connect to, so the flag stays false and a
    // later create tries again. Once set, it keeps repeated shares from adding further
    // connections.
    if (!_quitHooked && QCoreApplication::instance()) {
        _quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { instance().removeAll(); });
    }
    const QString name = kPrefix + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir temp(QDir::tempPath());
    if (!temp.mkdir(name)) throw Error(QStringLiteral("Could not create the share folder"));
    const QString folder = temp.absoluteFilePath(name);
    _kept << folder;
    return folder;
}

void ReceiptShareFolders::release(const QString& folder) {
    // A folder not in the list, such as one already swept by a later share, is ignored, so a late
    // or repeated completion does no harm.
    if (!_kept.removeAll(folder)) return;
    removeFolder(folder);
}

void ReceiptShareFolders::removeAll() {
    // The list is emptied before the deletions start; a folder that fails to go is logged and not
    // tried again.
    const QStringList folders = std::exchange(_kept, {});
    for (const QString& folder : folders) removeFolder(folder);
}

void ReceiptShareFolders::removeFolder(const QString& folder) {
    // Only a folder of ours directly in the temporary folder is ever removed.
    if (!QFileInfo(folder).fileName().startsWith(kPrefix) || !AppPaths::isOwnFolderIn(folder, QDir::tempPath())) return;
    if (!QDir(folder).removeRecursively()) log::warning(u"ExpenseImageShare", QStringLiteral("share folder not removed"));
}

}  // namespace quillet
