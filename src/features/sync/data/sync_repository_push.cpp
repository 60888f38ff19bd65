// The catch-up pushes of SyncRepository: rows left dirty by failed per-row
// pushes, and the queued deletions.
#include "features/sync/data/sync_repository.h"

#include "core/database/row.h"
#include "base/error.h"
#include "base/log.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_local_data_source.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"

#include <qcoro/qcorotask.h>

#include <QSet>

#include <map>

namespace quillet {

namespace {

constexpr auto kSyncRepositoryPushTag = u"Sync";

// The rows of one table that the dirty push is sending, released (and any
// write of them made meanwhile pushed) when the send is over.
struct RowClaims {
    // May be null. pushDirty then claims nothing, ids stays empty and the destructor makes no call
    // through it.
    SyncPushService* service;
    QString table;
    QList<QVariant> ids;
    // An id enters the list only once the service has granted it, so the destructor never releases
    // a row that another push holds.
    bool claim(const QVariant& id) {
        if (!service->claimRowForDirtyPush(table, id)) return false;
        ids.append(id);
        return true;
    }
    // Runs on every way out of the scope, an early continue or an exception included, so a failed
    // upload does not leave its rows claimed.
    ~RowClaims() {
        for (const QVariant& id : ids) service->releaseDirtyPushClaim(table, id);
    }
};

}  // namespace

// A failure is logged and answered with 0, so the caller cannot tell it from having nothing to
// mark, and the sync goes on to its push.
int SyncRepository::markUnsyncedExpenseRowsDirty() {
    try {
        const int count = _local->markCloudIdNullAsDirty();
        if (count > 0) log::info(kSyncRepositoryPushTag, QStringLiteral("markUnsyncedExpenseRowsDirty: %1 rows").arg(count));
        return count;
    } catch (const std::exception& error) {
        log::warning(kSyncRepositoryPushTag, QStringLiteral("markUnsyncedExpenseRowsDirty failed: ") + messageOf(error));
        return 0;
    }
}

// Works table by table: one that fails only adds to the error list, and the next ones still get
// their turn. Success needs that list to be empty. With 3 rows accepted in one table and 2 failing
// in another, the answer is a Failure reading "pushed 3/5", although those 3 were accepted.
QCoro::Task<Result<int>> SyncRepository::pushDirty() {
    int pushed = 0;
    int dirty = 0;
    QStringList errors;
    QStringList withoutCloudId;
    QString outerFailure;
    try {
        // Caught by the outer handler, so no table is tried and the answer is a Failure without
        // counts.
        if (!_cloud) throw Error(QStringLiteral("backend client not ready"));
        for (const SyncTable& table : syncTables()) {
            QString failure;
            QString errorType;
            try {
                // Ids are given out before the rows are read, so that the rows fetched next can
                // already carry them.
                if (table.needsCloudId) _local->ensureCloudIds(table.localTable);
                QList<Row> rows = _local->getDirtyRows(table.localTable);
                if (table.needsCloudId) {
                    // A row sent without the id kept here would get a new
                    // backend row on every pass: it waits, dirty, for one.
                    const qsizetype before = rows.size();
                    rows.removeIf([](const Row& row) { return row.value(QStringLiteral("cloud_id")).toString().isEmpty(); });
                    // Of 5 dirty rows with 2 lacking an id, the note reads "=2" after the table
                    // name and the other 3 go on. The note alone is enough to turn the final
                    // answer into a Failure.
                    if (rows.size() < before) withoutCloudId << QStringLiteral("%1=%2").arg(table.localTable).arg(before - rows.size());
                }
                // Declared inside the try block so that the claims last through the upload and the
                // clearing of the dirty flags, and are gone before the failure handling below.
                // Singleton tables are sent without claims.
                RowClaims claims{_dependencies.pushService, table.localTable, {}};
                if (claims.service && !table.isSingleton) {
                    // A row whose per-row push is under way is that push's to send.
                    rows.removeIf([&](const Row& row) { return !claims.claim(row.value(QStringLiteral("id"))); });
                }
                if (rows.isEmpty()) continue;
                // Counted after both filters: rows waiting for an id or held by a per-row push are
                // not part of the total that the messages and telemetry give.
                dirty += int(rows.size());
                std::vector<Json> cloudRows;
                if (table.isSingleton) {
                    cloudRows.push_back(SyncRowFormat::toCloudSingletonRecord(SyncRowFormat::rowToJson(rows.last()), SyncRowFormat::DeletedAt::drop));
                } else {
                    cloudRows.reserve(rows.size());
                    for (const Row& row : rows) cloudRows.push_back(localToCloud(table, row));
                }
                const int accepted = co_await _cloud->upsertRows(table.cloudTable, std::move(cloudRows));
                // Zero accepted rows is treated as a refusal even though nothing was thrown: no
                // flag is cleared, so the rows come up again on the next pass.
                if (accepted > 0) {
                    QList<SyncLocalDataSource::DirtyKey> keys;
                    keys.reserve(rows.size());
                    // The key pairs the id with updated_at as it was read before the upload, which
                    // tells the local store which version of the row was sent, not just which row.
                    for (const Row& row : rows) keys.append(SyncLocalDataSource::DirtyKey{row.value(QStringLiteral("id")), row.value(QStringLiteral("updated_at"))});
                    _local->clearDirtyByIds(table.localTable, keys);
                    log::info(kSyncRepositoryPushTag, QStringLiteral("PushDirty %1: %2 rows recovered").arg(table.localTable).arg(accepted));
                    SyncTelemetry::instance().pushSuccess(accepted, table.localTable);
                    pushed += accepted;
                } else {
                    errors << QStringLiteral("%1: zero_rows(%2건 미전송)").arg(table.localTable).arg(rows.size());
                }
            } catch (const std::exception& error) {
                failure = messageOf(error);
                errorType = SyncTelemetry::errorType(error);
            }
            // The rows are not lost by a failed upload: the exception skipped the clearing, so
            // they are still marked for the next pass.
            if (!failure.isEmpty()) {
                errors << table.localTable + QStringLiteral(": ") + failure;
                log::warning(kSyncRepositoryPushTag, QStringLiteral("PushDirty %1 failed: %2").arg(table.localTable, failure));
                // Disabled cloud sync is kept out of the failure telemetry, but it still counts as
                // an error in the answer.
                if (errorType != QLatin1String("cloud_sync_disabled")) SyncTelemetry::instance().pushFailure(errorType, table.localTable);
            }
        }
    } catch (const std::exception& error) {
        outerFailure = messageOf(error);
    }
    if (!withoutCloudId.isEmpty()) {
        log::warning(kSyncRepositoryPushTag, QStringLiteral("PushDirty: rows without a saved cloud_id left dirty (%1)").arg(withoutCloudId.join(QStringLiteral(", "))));
        errors << QStringLiteral("missing_cloud_id(%1)").arg(withoutCloudId.join(QStringLiteral(", ")));
    }
    // Takes precedence over the per-table errors, and leaves before the dirty total is reported.
    if (!outerFailure.isEmpty()) co_return Failure(QStringLiteral("PushDirty failed: ") + outerFailure);
    if (dirty > 0) SyncTelemetry::instance().dirtyRowCount(dirty);
    if (errors.isEmpty()) co_return Success<int>{pushed};
    log::warning(kSyncRepositoryPushTag, QStringLiteral("PushDirty 실패 — pushed=%1/%2, errors=[%3]").arg(pushed).arg(dirty).arg(errors.join(QStringLiteral(", "))));
    co_return Failure(QStringLiteral("PushDirty failed (pushed %1/%2): %3").arg(pushed).arg(dirty).arg(errors.join(QStringLiteral("; "))));
}

// Each queued deletion ends in one of three ways: dropped because its row is live again, removed
// after the backend confirmed it, or kept with its retry count raised. With 4 entries, one
// restored, two confirmed and one failing, the answer is Success with 2 and one entry stays
// queued.
QCoro::Task<Result<int>> SyncRepository::retryPendingDeletes() {
    QString failure;
    try {
        const QList<Row> queue = _local->getPendingDeletes();
        // Comes before the backend check, so a missing client is no failure while nothing is
        // queued.
        if (queue.isEmpty()) co_return Success<int>{0};
        if (!_cloud) throw Error(QStringLiteral("backend client not ready"));
        // A deletion whose row is live here again was undone locally (an
        // import wrote it back); sending it would delete the restored row.
        std::map<QString, QSet<QString>> liveIds;
        for (const Row& row : queue) {
            const QString cloudTable = row.value(QStringLiteral("cloud_table")).toString();
            // One lookup per cloud table serves all its queued rows. A name that matches no known
            // table gets no entry, and its deletions are sent without the live check.
            if (liveIds.count(cloudTable)) continue;
            for (const SyncTable& table : syncTables()) {
                if (table.cloudTable != cloudTable) continue;
                liveIds[cloudTable] = _local->getActiveCloudIds(table.localTable, table.needsCloudId);
            }
        }
        int recovered = 0;
        for (const Row& row : queue) {
            const QString cloudTable = row.value(QStringLiteral("cloud_table")).toString();
            const QString cloudId = row.value(QStringLiteral("cloud_id")).toString();
            const auto live = liveIds.find(cloudTable);
            if (live != liveIds.end() && live->second.contains(cloudId)) {
                _local->removePendingDelete(cloudTable, cloudId);
                log::info(kSyncRepositoryPushTag, QStringLiteral("retryPendingDeletes: %1 restored locally — dropped from queue").arg(cloudId));
                continue;
            }
            QString sendFailure;
            try {
                const bool deleted = co_await _cloud->softDelete(cloudTable, cloudId);
                if (deleted) {
                    _local->removePendingDelete(cloudTable, cloudId);
                    ++recovered;
                } else {
                    // The backend answered but did not confirm the deletion, so the entry stays
                    // queued.
                    _local->incrementPendingDeleteRetry(cloudTable, cloudId);
                }
            } catch (const std::exception& error) {
                sendFailure = messageOf(error);
            }
            // A failed send costs only this entry a retry and the loop goes on. Errors of the
            // local store are not caught here: they end the whole pass with a Failure.
            if (!sendFailure.isEmpty()) {
                log::warning(kSyncRepositoryPushTag, QStringLiteral("retryPendingDeletes(%1, %2) failed: %3").arg(cloudTable, cloudId, sendFailure));
                _local->incrementPendingDeleteRetry(cloudTable, cloudId);
            }
        }
        if (recovered > 0) log::info(kSyncRepositoryPushTag, QStringLiteral("retryPendingDeletes: %1/%2 recovered").arg(recovered).arg(queue.size()));
        co_return Success<int>{recovered};
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    co_return Failure(QStringLiteral("retryPendingDeletes failed: ") + failure);
}

}  // namespace quillet
