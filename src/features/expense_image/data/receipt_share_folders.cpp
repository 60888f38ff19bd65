#include "features/expense_image/data/receipt_share_folders.h"

#include "base/error.h"
#include "base/log.h"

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
    if (!_kept.removeAll(folder)) return;
    removeFolder(folder);
}

void ReceiptShareFolders::removeAll() {
    const QStringList folders = std::exchange(_kept, {});
    for (const QString& folder : folders) removeFolder(folder);
}

void ReceiptShareFolders::removeFolder(const QString& folder) {
    // Only a folder of ours directly in the temporary folder is ever removed.
    const QFileInfo info(folder);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (info.isSymLink() || !info.isDir() || !info.fileName().startsWith(kPrefix) ||
        parent != QFileInfo(QDir::tempPath()).canonicalFilePath())
        return;
    if (!QDir(folder).removeRecursively()) log::warning(u"ExpenseImageShare", QStringLiteral("share folder not removed"));
}

}  // namespace quillet
