/*
 * Deletes the image of an item that leaves the queue unless something still refers to it. The
 * checks run in order: the file exists, it lies in the receipts folder, no remaining item names
 * it, no database row names it. The first one that fails keeps the file, and so does an error in
 * the row check. Files are compared by canonical path, so a link and its target count as the same
 * file.
 */
#include "features/batch/data/batch_queue_image_files.h"

#include "base/log.h"
#include "core/database/database.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/receipt_image_files.h"

#include <QFile>
#include <QFileInfo>

namespace quillet {

namespace {

const QString kBatchQueueImageFilesTag = QStringLiteral("BatchQueue");

// Gives an empty string for a missing value, for a name that cannot be resolved and for a file
// that does not exist, since Qt has no canonical path for the last.
QString canonicalOf(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty()) return {};
    const std::optional<QString> path =
        ExpenseImagePathHelper::isAbsolute(*stored) ? std::optional<QString>(*stored) : ExpenseImagePathHelper::resolve(*stored);
    return path ? QFileInfo(*path).canonicalFilePath() : QString();
}

// `canonicalPath` must not be empty: every item whose image is missing would then match. The
// caller returns early in that case.
bool namesFile(const BatchImageItem& item, const QString& canonicalPath) {
    if (canonicalOf(item.imagePath) == canonicalPath) return true;
    for (const LinkedSource& source : item.linkedSources)
        if (canonicalOf(source.imagePath) == canonicalPath) return true;
    return false;
}

bool tableExists(Database& database, const QString& table) {
    return database
        .queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1"), {table})
        .has_value();
}

}  // namespace

bool BatchQueueImageFiles::isNamedByStoredRows(Database& database, const QString& canonicalPath) {
    // Rows keep the bare file name; older ones (and other editions) may keep
    // the full path, so both forms are looked for.
    const QString name = ExpenseImagePathHelper::fileName(canonicalPath);
    // Each statement below has two placeholders, filled by these two forms in turn.
    const QVariantList forms{name, canonicalPath};
    struct Column {
        const char* table;
        const char* sql;
    };
    static const Column columns[] = {
        {"expenses", "SELECT 1 FROM expenses WHERE imagePath IN (?, ?) LIMIT 1"},
        {"expense_attachments", "SELECT 1 FROM expense_attachments WHERE file_name IN (?, ?) LIMIT 1"},
        {"shared_expenses", "SELECT 1 FROM shared_expenses WHERE imagePath IN (?, ?) LIMIT 1"},
    };
    try {
        for (const Column& column : columns) {
            // A query on a missing table would raise, and the handler below would then report the
            // file as named, so absent tables are skipped first.
            if (!tableExists(database, QString::fromLatin1(column.table))) continue;
            if (database.queryFirst(QString::fromLatin1(column.sql), forms)) return true;
        }
        return false;
    } catch (const std::exception& error) {
        log::warning(kBatchQueueImageFilesTag, QStringLiteral("Image reference check failed: ") + QString::fromUtf8(error.what()));
        return true;
    }
}

void BatchQueueImageFiles::removeUnlessNamed(const BatchImageItem& item, const QList<BatchImageItem>& remaining,
                                             Database* database) {
    try {
        if (!item.imagePath || item.imagePath->isEmpty()) return;
        const QString canonical = QFileInfo(*item.imagePath).canonicalFilePath();
        // An empty path means the file is already gone; the second test keeps a folder from being
        // treated as an image.
        if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return;
        if (!ReceiptImageFiles::isInsideReceiptsFolder(*item.imagePath)) return;
        // `remaining` may still contain the leaving item itself, so its own id is passed over;
        // otherwise it would keep its own file.
        for (const BatchImageItem& other : remaining)
            if (other.id != item.id && namesFile(other, canonical)) return;
        // Comes last, so the database is asked only when no queue item has settled the matter.
        // With a null database the queue alone decides.
        if (database && isNamedByStoredRows(*database, canonical)) return;
        if (!QFile::remove(canonical)) log::warning(kBatchQueueImageFilesTag, QStringLiteral("Could not delete a queue image"));
    } catch (const std::exception& error) {
        log::warning(kBatchQueueImageFilesTag, QStringLiteral("Queue image removal failed: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        log::warning(kBatchQueueImageFilesTag, QStringLiteral("Queue image removal failed"));
    }
}

}  // namespace quillet
