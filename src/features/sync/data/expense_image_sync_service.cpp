#include "features/sync/data/expense_image_sync_service.h"

#include "core/database/database.h"
#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "features/receipt/data/expense_image_path_helper.h"
#include "features/sync/data/expense_image_cloud_storage.h"
#include "features/sync/domain/sync_row_format.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace quillet {

namespace {

constexpr auto kTag = u"ExpenseImage";
const QString kOriginalObject = QStringLiteral("original.jpg");

QString messageOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The bytes of a stored receipt name, read only from inside the receipts
// folder: a name from a row is cut to its last segment first.
std::optional<QByteArray> readReceipt(const QString& storedName) {
    const std::optional<QString> bare = SyncRowFormat::bareFileName(storedName);
    const std::optional<QString> folder = ExpenseImagePathHelper::receiptsFolder();
    if (!bare || !folder) return std::nullopt;
    const QString root = QFileInfo(*folder).canonicalFilePath();
    const QString path = QFileInfo(QDir(*folder).filePath(*bare)).canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/'))) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace

ExpenseImageSyncService::ExpenseImageSyncService(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {}

ExpenseImageSyncService::~ExpenseImageSyncService() = default;

std::shared_ptr<Database> ExpenseImageSyncService::database() const {
    std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    if (!db) throw Error(QStringLiteral("database not open"));
    return db;
}

QCoro::Task<void> ExpenseImageSyncService::kick() {
    if (_running) {
        _rerunRequested = true;
        co_await qCoro(this, &ExpenseImageSyncService::runFinished);
        co_return;
    }
    _running = true;
    do {
        _rerunRequested = false;
        QString failure;
        try {
            co_await uploadPass();
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (!failure.isEmpty()) {
            log::warning(kTag, QStringLiteral("kick failed: ") + failure);
            break;
        }
    } while (_rerunRequested);
    _running = false;
    emit runFinished();
}

QCoro::Task<void> ExpenseImageSyncService::uploadPass() {
    ++_passes;
    if (_dependencies.preferences && _dependencies.preferences->boolValue(QStringLiteral("first_login_merge_pending"))) co_return;
    if (!_dependencies.client) co_return;
    ExpenseImageCloudStorage storage(*_dependencies.client);
    if (!storage.isAuthenticated()) co_return;

    std::vector<Pending> pending;
    {
        const std::shared_ptr<Database> db = database();
        for (const Row& row : db->query(QStringLiteral(
                 "SELECT id, cloud_id, imagePath FROM expenses WHERE deleted_at IS NULL AND cloud_id IS NOT NULL AND cloud_id != '' "
                 "AND imagePath IS NOT NULL AND imagePath != '' AND image_uploaded_at IS NULL"))) {
            pending.push_back({QStringLiteral("expenses"), row.value(QStringLiteral("id")), row.value(QStringLiteral("cloud_id")).toString(),
                               row.value(QStringLiteral("imagePath")).toString()});
        }
        for (const Row& row : db->query(QStringLiteral(
                 "SELECT id, file_name FROM expense_attachments WHERE deleted_at IS NULL AND file_name IS NOT NULL AND file_name != '' "
                 "AND image_uploaded_at IS NULL"))) {
            pending.push_back({QStringLiteral("expense_attachments"), row.value(QStringLiteral("id")), row.value(QStringLiteral("id")).toString(),
                               row.value(QStringLiteral("file_name")).toString()});
        }
    }

    int failed = 0;
    for (const Pending& image : pending) {
        const std::optional<QByteArray> bytes = readReceipt(image.fileName);
        if (!bytes) continue;  // no file here (another device's photo, or removed): nothing to send
        const bool uploaded = co_await storage.uploadExpenseImage(image.cloudId, kOriginalObject, *bytes);
        if (!uploaded) {
            ++failed;
            continue;
        }
        const QDateTime now = Clock::current().now();
        const bool expense = image.table == QLatin1String("expenses");
        bool marked = false;
        if (expense) marked = co_await storage.markExpenseImageUploaded(image.cloudId, now);
        else marked = co_await storage.markAttachmentUploaded(image.cloudId, now);
        if (!marked) {
            ++failed;
            continue;
        }
        // Only the image that was sent is marked: a photo replaced meanwhile waits for the next pass.
        const QString nameColumn = expense ? QStringLiteral("imagePath") : QStringLiteral("file_name");
        database()->execute(QStringLiteral("UPDATE %1 SET image_uploaded_at = ? WHERE id = ? AND %2 = ?").arg(image.table, nameColumn),
                            {Instant::fromDateTime(now).toLocal().toIso8601(), image.localId, image.fileName});
    }
    if (failed > 0) throw Error(QStringLiteral("%1 of %2 images not uploaded").arg(failed).arg(pending.size()));
}

}  // namespace quillet
