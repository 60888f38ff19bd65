/*
 * Maps stored image names to paths in the receipts folder and writes image bytes there.
 * existingFile checks the file itself with links resolved, while restoreTarget and thumbTarget
 * only build a path for a file that may not exist yet, so write checks the parent folder again
 * before it opens anything. ExpenseImagePathHelper decides where the folder is and which names are
 * managed; without a folder, write throws.
 */
#include "features/receipt/data/receipt_image_files.h"

#include "base/error.h"
#include "models/expense_image_path_helper.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quillet {

namespace {

// canonicalFilePath resolves links and is empty for a path that does not exist, so a missing file
// counts as outside. The added slash keeps /data/receipts2/a.jpg from matching /data/receipts; the
// folder itself does not count as inside.
bool liesInside(const QString& path, const QString& folder) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

}  // namespace

std::optional<QString> ReceiptImageFiles::existingFile(const QString& storedName) {
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    if (!folder || !ExpenseImagePathHelper::isManaged(storedName)) return std::nullopt;
    const std::optional<QString> path = ExpenseImagePathHelper::resolve(storedName);
    if (!path || !QFileInfo(*path).isFile() || !liesInside(*path, *folder)) return std::nullopt;
    return path;
}

bool ReceiptImageFiles::isInsideReceiptsFolder(const QString& path) {
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    return folder && liesInside(path, *folder);
}

bool ReceiptImageFiles::isUnmanagedLocalFile(const QString& storedValue) {
    return !storedValue.isEmpty() && !ExpenseImagePathHelper::isManaged(storedValue) && QFileInfo(storedValue).isFile();
}

std::optional<QString> ReceiptImageFiles::restoreTarget(const QString& storedName) {
    if (!ExpenseImagePathHelper::receiptsFolder() || !ExpenseImagePathHelper::isManaged(storedName)) return std::nullopt;
    return ExpenseImagePathHelper::resolve(storedName);
}

std::optional<QString> ReceiptImageFiles::thumbTarget(const QString& storedName) {
    const std::optional<QString> full = restoreTarget(storedName);
    if (!full) return std::nullopt;
    // The folder can be dereferenced because restoreTarget gives nothing without one.
    return *ExpenseImagePathHelper::receiptsFolder() + QStringLiteral("/thumbs/") + ExpenseImagePathHelper::fileName(*full);
}

void ReceiptImageFiles::write(const QString& target, const QByteArray& bytes) {
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    const QString parent = QFileInfo(target).path();
    if (!folder || (parent != *folder && parent != *folder + QStringLiteral("/thumbs")))
        throw Error(QStringLiteral("not a receipts folder path: ") + target);
    if (!QDir().mkpath(parent)) throw Error(QStringLiteral("could not create ") + parent);
    // Runs after mkpath, since a missing folder has no canonical path. A "thumbs" that links
    // elsewhere passes the text comparison above and is stopped here.
    if (parent != *folder && !liesInside(parent, *folder))
        throw Error(QStringLiteral("folder leads out of the receipts folder: ") + parent);
    // Written beside and renamed over: a link of that name is replaced, not followed.
    QSaveFile file(target);
    // commit is reached only after a full write; a short write leaves an earlier file at the
    // target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("could not write %1: %2").arg(target, file.errorString()));
}

}  // namespace quillet
