/*
 * Deletes image files once no row needs them. deleteIfOrphaned reduces the stored value to a bare
 * name, asks the expenses and then the batch queue whether it is in use, and only then calls
 * deleteFiles. Callers that already know a file is unused can call deleteFiles directly, which
 * checks the name again.
 */
#include "features/expense_image/data/expense_image_cleanup.h"

#include "base/error.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/receipt_image_files.h"

#include <QFile>
#include <QFileInfo>

namespace quillet {

namespace {

void removeFile(const QString& path) {
    QFile file(path);
    if (!file.remove()) throw Error(QStringLiteral("could not delete %1: %2").arg(path, file.errorString()));
}

}  // namespace

std::optional<QString> ExpenseImageCleanup::bareName(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty() || *stored == QStringLiteral(".") || *stored == QStringLiteral("..")) return std::nullopt;
    // Both separators are refused on every platform: "a.jpg" passes, while "../a.jpg" and
    // "x\a.jpg" give none.
    if (stored->contains(QLatin1Char('/')) || stored->contains(QLatin1Char('\\'))) return std::nullopt;
    return stored;
}

void ExpenseImageCleanup::deleteIfOrphaned(Database& database, const std::optional<QString>& storedPath) {
    const std::optional<QString> name = bareName(storedPath);
    if (!name) return;
    try {
        // Only live expenses count, so the caller must mark its own expense deleted first;
        // otherwise the count is at least 1 and the file stays.
        const qint64 users =
            database.queryValue(QStringLiteral("SELECT COUNT(*) as count FROM expenses WHERE imagePath = ? AND deleted_at IS NULL"), {*name})
                .toLongLong();
        if (users > 0) return;
        const std::optional<QString> fullPath = ExpenseImagePathHelper::resolve(*name);
        if (!fullPath || isReferencedByBatchQueue(database, *fullPath)) return;
        deleteFiles(*name);
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("ExpenseImage"), QStringLiteral("삭제 지출 이미지 정리 실패: ") + QString::fromUtf8(error.what()));
    }
}

bool ExpenseImageCleanup::isReferencedByBatchQueue(Database& database, const QString& fullPath) {
    try {
        // Preparing the query below would fail without the table.
        if (!database.queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='batch_receipt_queue' LIMIT 1")))
            return false;
        Statement statement = database.prepare(QStringLiteral("SELECT image_path FROM batch_receipt_queue"));
        while (statement.step()) {
            // A NULL or other non-text value cannot name a file.
            if (statement.columnType(0) != Statement::ColumnType::Text) continue;
            const QString stored = statement.columnText(0);
            // Compares resolved paths, so a value stored in another form still matches when it
            // leads to the same file.
            if (!stored.isEmpty() && ExpenseImagePathHelper::resolve(stored) == fullPath) return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

void ExpenseImageCleanup::deleteFiles(const QString& bareFileName) {
    if (!bareName(bareFileName)) return;
    if (const std::optional<QString> file = ReceiptImageFiles::existingFile(bareFileName)) removeFile(*file);
    // The thumbnail may not exist, and removeFile throws for a missing file, so it is checked
    // first.
    if (const std::optional<QString> thumb = ReceiptImageFiles::thumbTarget(bareFileName); thumb && QFileInfo(*thumb).isFile())
        removeFile(*thumb);
}

}  // namespace quillet
