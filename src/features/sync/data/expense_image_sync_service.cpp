/*
 * Uploads receipt photos whose local rows carry no upload marker yet. kick() runs uploadPass(),
 * which chooses the tables that may leave now and gives them one by one to walkTable(). That pages
 * through the pending rows and passes them to uploadRow(), which compresses and uploads the photo,
 * marks the backend row and last stamps the local one. The stamp takes a row out of later walks,
 * so a failed compression, upload or mark leaves it pending for another pass. One pass runs at a
 * time, and requests made meanwhile are folded into a repeat.
 */
#include "features/sync/data/expense_image_sync_service.h"

#include "base/error.h"
#include "base/log.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/receipt/data/receipt_image_files.h"
#include "features/sync/data/expense_image_cloud_storage.h"
#include "features/sync/data/expense_image_scope.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kExpenseImageSyncServiceTag = u"ExpenseImage";
const QString kExpenseImageSyncServiceOriginalObject = QStringLiteral("original.jpg");
const QString kExpenseImageSyncServiceThumbObject = QStringLiteral("thumb.jpg");
const QString kTelemetryTable = QStringLiteral("expense_images");

}  // namespace

// One of the four tables a pass walks; every name spliced into SQL comes from here.
struct ExpenseImageSyncService::TableWalk {
    QString name;
    bool shared;
    QString imageColumn;
    bool attachment;
    QString select;
    QString condition;
    // Must also be among the selected columns, because walkTable() reads the cursor back from each
    // row.
    QString cursorColumn;
};

namespace {

const QString kExpenseCondition = QStringLiteral(
    "imagePath IS NOT NULL AND imagePath != '' AND image_uploaded_at IS NULL AND deleted_at IS NULL AND cloud_id IS NOT NULL");
// There is no cloud_id test as for expenses: a personal attachment uses its own id as cloud id,
// and uploadRow() refuses a shared one whose cloud id is empty.
const QString kAttachmentCondition =
    QStringLiteral("file_name IS NOT NULL AND file_name != '' AND image_uploaded_at IS NULL AND deleted_at IS NULL");

}  // namespace

// The parameter has been moved from by the time the encoder is built, so the encoder reads the
// member. _dependencies must therefore stay declared before _encoder.
ExpenseImageSyncService::ExpenseImageSyncService(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)), _encoder(_dependencies.nativeCompressor) {}

ExpenseImageSyncService::~ExpenseImageSyncService() = default;

std::shared_ptr<Database> ExpenseImageSyncService::database() const {
    std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    // Raising here ends the running pass; kick() catches and logs it.
    if (!db) throw Error(QStringLiteral("database not open"));
    return db;
}

AnalyticsService& ExpenseImageSyncService::analytics() const {
    return _dependencies.analytics ? *_dependencies.analytics : AnalyticsService::instance();
}

// Null without a backend client, so callers test the result. The object is made on first use, kept
// by the service and handed out as a borrowed pointer.
ExpenseImageCloudStorage* ExpenseImageSyncService::storage() {
    if (!_dependencies.client) return nullptr;
    if (!_storage) _storage = std::make_unique<ExpenseImageCloudStorage>(*_dependencies.client);
    return _storage.get();
}

QCoro::Task<void> ExpenseImageSyncService::kick() {
    if (_running) {
        // A row added during a pass may lie behind its cursor, so the running kick() is asked for
        // another round. The signal comes after that round, so the waiting caller returns when its
        // row has had its chance.
        _rerunRequested = true;
        co_await qCoro(this, &ExpenseImageSyncService::runFinished);
        co_return;
    }
    _running = true;
    do {
        // Reset before the pass, not after it: a request that arrives while the pass is suspended
        // must still be seen by the loop condition.
        _rerunRequested = false;
        QString failure;
        try {
            co_await uploadPass();
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (!failure.isEmpty()) {
            log::warning(kExpenseImageSyncServiceTag, QStringLiteral("kick failed: ") + failure);
            // A failed pass also drops a requested repeat. Waiting callers are still released
            // below and are not told of the error.
            break;
        }
    } while (_rerunRequested);
    // Cleared before the signal, so that a kick() made in answer to it starts a new run instead of
    // waiting for a signal that has already gone out.
    _running = false;
    emit runFinished();
}

bool ExpenseImageSyncService::tableHasColumns(Database& db, const QString& table, const QStringList& columns) {
    // The walk's SQL names these columns, so a table that lacks one is left out instead of making
    // the whole pass fail.
    if (!db.tableExists(table)) return false;
    const QStringList present = db.columnNames(table);
    for (const QString& column : columns)
        if (!present.contains(column)) return false;
    return true;
}

bool ExpenseImageSyncService::personalRowsBelongToSignedInUser() const {
    if (!_dependencies.client) return false;
    const auto user = _dependencies.client->auth().currentUser();
    if (!user || user->id.isEmpty()) return false;
    // Without preferences there is no owner record to compare with, and being signed in is enough.
    if (!_dependencies.preferences) return true;
    const std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    return LocalDataOwner::belongsTo(*_dependencies.preferences, db.get(), user->id);
}

QCoro::Task<void> ExpenseImageSyncService::uploadPass() {
    ++_passes;
    // Cleared before the early returns, so a pass that may not upload shows no walks instead of
    // those of the pass before.
    _lastPassWalks.clear();
    ExpenseImageCloudStorage* cloud = storage();
    if (!cloud || !cloud->isAuthenticated()) co_return;
    const bool sessionActive = _dependencies.pushSessionActive ? _dependencies.pushSessionActive()
                                                               : SyncPushService::instance().isPushSessionActive();
    // As with the row pushes: personal images leave only for the account
    // that owns the local rows, never into another account signed in here.
    const bool personal = sessionActive && personalRowsBelongToSignedInUser();
    // The first login's merge decision is still open: nothing may leave yet.
    if (_dependencies.preferences && _dependencies.preferences->getBool(QStringLiteral("first_login_merge_pending")).value_or(false))
        co_return;

    // Static, because the list below and each PendingImage hold plain pointers to these tables
    // across suspensions.
    static const TableWalk expenses{QStringLiteral("expenses"), false, QStringLiteral("imagePath"), false,
                                    QStringLiteral("id, cloud_id, imagePath"), kExpenseCondition, QStringLiteral("id")};
    static const TableWalk attachments{QStringLiteral("expense_attachments"), false, QStringLiteral("file_name"), true,
                                       QStringLiteral("id, file_name"), kAttachmentCondition, QStringLiteral("id")};
    // Shared rows are paged by cloud_id, as this walk reads no local id for them.
    static const TableWalk sharedExpenses{QStringLiteral("shared_expenses"), true, QStringLiteral("imagePath"), false,
                                          QStringLiteral("cloud_id, group_id, imagePath"), kExpenseCondition, QStringLiteral("cloud_id")};
    static const TableWalk sharedAttachments{QStringLiteral("shared_expense_attachments"), true, QStringLiteral("file_name"), true,
                                             QStringLiteral("cloud_id, group_id, file_name"), kAttachmentCondition,
                                             QStringLiteral("cloud_id")};

    std::vector<const TableWalk*> tables;
    {
        // This handle is let go before the walks start; they ask database() again for every page
        // and every stamp.
        const std::shared_ptr<Database> db = database();
        if (personal) {
            tables.push_back(&expenses);
            if (db->tableExists(attachments.name)) tables.push_back(&attachments);
        }
        // Shared ledgers upload whatever the personal session says.
        const QStringList sharedColumns{QStringLiteral("cloud_id"), QStringLiteral("group_id"), QStringLiteral("image_uploaded_at")};
        if (tableHasColumns(*db, sharedExpenses.name, sharedColumns + QStringList{QStringLiteral("imagePath")}))
            tables.push_back(&sharedExpenses);
        if (tableHasColumns(*db, sharedAttachments.name, sharedColumns + QStringList{QStringLiteral("file_name")}))
            tables.push_back(&sharedAttachments);
    }
    for (const TableWalk* table : tables) co_await walkTable(*table);
}

QCoro::Task<void> ExpenseImageSyncService::walkTable(const TableWalk& table) {
    // The counts are filled in after the loop, so a walk that raises leaves zeros here.
    _lastPassWalks.push_back({table.name, 0, 0});
    const std::size_t slot = _lastPassWalks.size() - 1;
    int attempts = 0;
    int rows = 0;
    std::optional<QVariant> cursor;
    // Two limits apply. A row without a local file adds 1 to rows and 0 to attempts, while a
    // failed upload adds 1 to both. Rows that cannot be sent thus do not use up the upload
    // attempts, yet the walk still ends.
    while (attempts < kAttemptsPerTable && rows < kRowsPerTable) {
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(table.select, table.name, table.condition);
        QVariantList values;
        // Paging goes by key, not by offset, because stamped rows leave the result while failed
        // ones stay. After ids 3 and 5 the next page asks for id > 5, whether or not 3 was
        // stamped; an offset of 2 would then skip a pending row.
        if (cursor) {
            sql += QStringLiteral(" AND %1 > ?").arg(table.cursorColumn);
            values << *cursor;
        }
        sql += QStringLiteral(" ORDER BY %1 ASC LIMIT %2").arg(table.cursorColumn).arg(kPageRows);
        const QList<Row> page = database()->query(sql, values);
        if (page.isEmpty()) break;
        for (const Row& row : page) {
            // Moved on before the upload, so a row that fails is not read again in the same walk.
            cursor = row.value(table.cursorColumn);
            PendingImage image;
            image.table = &table;
            image.imageValue = row.value(table.imageColumn).toString();
            if (table.shared) {
                image.cloudId = row.value(QStringLiteral("cloud_id")).toString();
                image.groupId = row.value(QStringLiteral("group_id")).toString();
            } else {
                image.localId = row.value(QStringLiteral("id"));
                // A personal attachment has no separate cloud id; its local id serves as one.
                image.cloudId = table.attachment ? image.localId.toString() : row.value(QStringLiteral("cloud_id")).toString();
            }
            // Awaited into a local: GCC 12 mis-compiles a co_await inside a condition.
            const bool attempted = co_await uploadRow(std::move(image));
            if (attempted) ++attempts;
            ++rows;
            // The loop condition is tested only between pages, so the limits are checked again
            // within a page.
            if (attempts >= kAttemptsPerTable || rows >= kRowsPerTable) break;
        }
    }
    _lastPassWalks[slot].rows = rows;
    _lastPassWalks[slot].attempts = attempts;
    if (rows > 0) log::info(kExpenseImageSyncServiceTag, QStringLiteral("%1: %2 examined, %3 uploads tried").arg(table.name).arg(rows).arg(attempts));
}

// Answers whether an upload was tried, not whether it succeeded. False is for rows that ended
// before any request and do not count as attempts.
QCoro::Task<bool> ExpenseImageSyncService::uploadRow(PendingImage image) {
    const TableWalk& table = *image.table;
    // A row naming a path outside the receipts folder, or ids that are not
    // plain names, touches neither the disk nor the bucket.
    if (!ExpenseImageScope::isPlainSegment(image.cloudId)) co_return false;
    if (table.shared && !ExpenseImageScope::isPlainSegment(image.groupId)) co_return false;
    const std::optional<QString> file = ReceiptImageFiles::existingFile(image.imageValue);
    if (!file) co_return false;

    const std::optional<QString> groupId = table.shared ? std::optional<QString>(image.groupId) : std::nullopt;
    const std::optional<QByteArray> original = co_await _encoder.compressFile(*file, kOriginalLongEdge, kOriginalQuality);
    // Read before the thumbnail goes through the same encoder, since the analytics entry at the
    // end is about the original.
    const QString compressor = _encoder.lastCompressor();
    if (!original) {
        // The row stays pending and fails again in later passes, so the key keeps the telemetry to
        // one entry per image. A personal row has an empty group part, as in "expenses::c1".
        const QString key = table.name + QLatin1Char(':') + image.groupId + QLatin1Char(':') + image.cloudId;
        if (!_compressionFailureKeys.contains(key)) {
            _compressionFailureKeys.insert(key);
            SyncTelemetry::instance().pushFailure(QStringLiteral("compress_failed"), kTelemetryTable);
        }
        co_return false;
    }
    ExpenseImageCloudStorage* cloud = storage();
    if (!cloud) co_return false;
    const bool uploaded = co_await cloud->uploadExpenseImage(image.cloudId, kExpenseImageSyncServiceOriginalObject, *original, groupId);
    if (!uploaded) {
        SyncTelemetry::instance().pushFailure(QStringLiteral("upload_failed"), kTelemetryTable);
        // Counts as an attempt, so with the backend out of reach a walk stops at the attempt
        // limit.
        co_return true;
    }
    // The thumbnail is made from the reduced original, not the camera file.
    const std::optional<QByteArray> thumb = co_await _encoder.compressBytes(*original, kThumbLongEdge, kThumbQuality);
    // The thumbnail is optional: without one the row is still marked, and ensureThumb() falls back
    // to the original.
    if (thumb) {
        [[maybe_unused]] const bool thumbUploaded = co_await cloud->uploadExpenseImage(image.cloudId, kExpenseImageSyncServiceThumbObject, *thumb, groupId);
    }

    // Read once, so that the backend marker and the local stamp carry the same time.
    const QDateTime now = Clock::current().now();
    bool marked = false;
    if (table.attachment) marked = co_await cloud->markAttachmentUploaded(image.cloudId, now, groupId);
    else marked = co_await cloud->markExpenseImageUploaded(image.cloudId, now, groupId);
    // The backend must accept the marker before the local row is stamped. When it does not, for
    // example because no backend row matches, the row stays pending and a later pass uploads the
    // photo again over the same object.
    if (!marked) {
        SyncTelemetry::instance().pushFailure(QStringLiteral("mark_failed"), kTelemetryTable);
        co_return true;
    }
    // Only the image that was sent is stamped: one replaced meanwhile waits
    // for the next pass. The stamp is no user edit (`is_dirty` stays).
    const QString stamp = Instant::fromDateTime(now).toUtc().toIso8601();
    if (table.shared) {
        database()->execute(QStringLiteral("UPDATE %1 SET image_uploaded_at = ? WHERE group_id = ? AND cloud_id = ? AND %2 = ?")
                                .arg(table.name, table.imageColumn),
                            {stamp, image.groupId, image.cloudId, image.imageValue});
    } else {
        database()->execute(QStringLiteral("UPDATE %1 SET image_uploaded_at = ? WHERE id = ? AND %2 = ?").arg(table.name, table.imageColumn),
                            {stamp, image.localId, image.imageValue});
    }
    // The size is that of the reduced original; the thumbnail is not counted.
    analytics().logExpenseImageUploaded(table.attachment ? QStringLiteral("attachment") : QStringLiteral("receipt"), compressor,
                                        original->size());
    co_return true;
}

}  // namespace quillet
