/*
 * Merges rows fetched from the backend into the local SQLite tables and hands back the local rows
 * still to be pushed. Incoming JSON is cut down to the columns a table has, then merged row by row
 * inside batched transactions, where a row with is_dirty = 1 is never overwritten by the merge.
 * The push side assigns cloud ids, lists dirty rows and clears their flag once they are sent.
 * Pending deletes, table coverage and the sync cursor live in small tables of their own. The
 * caches for column names, the column plan and merge SQL are shared between calls on one object.
 */
#include "features/sync/data/sync_local_data_source.h"

#include "core/database/database.h"
#include "core/database/database_error.h"
#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "data/default_categories.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/sync_merge_sql.h"
#include "features/sync/domain/conflict_detector.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/clock/clock.h"

#include <QFile>
#include <QUuid>

#include <algorithm>

namespace quillet {

namespace {

constexpr auto kSyncLocalDataSourceTag = u"SyncLocal";

const QString kImageUploadedAt = QStringLiteral("image_uploaded_at");
const QString kImagePurgedAt = QStringLiteral("image_purged_at");

QString quoted(const QString& name) { return SyncMergeSql::quoted(name); }

QString placeholders(qsizetype count) { return SyncMergeSql::placeholders(count); }

// A column the row does not carry and a column holding SQL NULL count alike; an empty string is
// not empty here.
bool isEmptyValue(const Row& row, const QString& column) { return !row.contains(column) || row.isNull(column); }

QString nowLocalText() { return Instant::fromMillisecondsSinceEpoch(Clock::current().nowMillisecondsSinceEpoch()).toIso8601(); }

qint64 insertQuoted(Database& db, const QString& table, const Row& row) {
    db.execute(SyncMergeSql(table).insert(row.columns()), row.values());
    return db.lastInsertRowId();
}

// Without columns the SET list would be blank and the SQL invalid, so nothing is run. The id is
// bound last because its placeholder stands in the WHERE clause, after those of the SET list.
int updateQuotedById(Database& db, const QString& table, const Row& values, const QVariant& id) {
    if (values.isEmpty()) return 0;
    QVariantList arguments = values.values();
    arguments << id;
    return db.execute(SyncMergeSql(table).updateById(values.columns()), arguments);
}

// Takes the row by value, so the caller's row keeps the column.
Row without(Row row, const QString& column) {
    row.remove(column);
    return row;
}

// Values compared as the merge rule's conflict test wants them: numbers by
// value (1 equals 1.0), everything else only as the same kind and value.
bool sameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        // Integers are compared as integers because a double cannot tell large ones apart:
        // 9007199254740993 and 9007199254740992 would become equal.
        if (a.is_number_integer() && b.is_number_integer()) return a.get<qint64>() == b.get<qint64>();
        return a.get<double>() == b.get<double>();
    }
    return a == b;
}

// What a batch of the per-row loop does with a failing row.
struct RowFailure : Error {
    using Error::Error;
};

// Only these two tables know a record by something other than its id: a
// budget month, a no-spend day.
const std::map<QString, QStringList>& naturalKeys() {
    static const std::map<QString, QStringList> keys{
        {QStringLiteral("monthly_budget_history"), {QStringLiteral("year"), QStringLiteral("month")}},
        {QStringLiteral("no_spend_days"), {QStringLiteral("date")}},
    };
    return keys;
}

}  // namespace

SyncLocalDataSource::SyncLocalDataSource(DatabaseSource database) : _database(std::move(database)) {}

// Asks the source anew on every call and throws when there is no open database. Callers keep the
// shared pointer in a local while they work, so the database cannot be destroyed halfway through
// their statements.
std::shared_ptr<Database> SyncLocalDataSource::database() const {
    std::shared_ptr<Database> db = _database ? _database() : nullptr;
    if (!db) throw Error(QStringLiteral("database not open"));
    return db;
}

// Returns a reference into the cache, and filterUnknownColumns uses its address to recognise a
// table. A failed read gives an empty set that is not cached, so the next call tries again;
// callers treat the empty set as "cannot write".
const QSet<QString>& SyncLocalDataSource::knownColumns(Database& db, const QString& table) {
    static const QSet<QString> none;
    auto cached = _knownColumns.find(table);
    if (cached != _knownColumns.end()) return cached->second;
    try {
        const QStringList names = db.columnNames(table);
        // An empty list is raised as an error so that it never enters the cache as if it were a
        // valid answer.
        if (names.isEmpty()) throw Error(QStringLiteral("no such table"));
        return _knownColumns.emplace(table, QSet<QString>(names.begin(), names.end())).first->second;
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("_getKnownColumns(%1) failed: %2").arg(table, messageOf(error)));
        return none;
    }
}

// Keeps the columns the table has and converts their values for SQL. Which keys to keep is worked
// out once and held in _columnPlan, then reused while rows bring the same keys in the same order.
// The method is const but rewrites that shared plan, so calls on one object must not overlap.
Row SyncLocalDataSource::filterUnknownColumns(const Json& row, const QSet<QString>& known) const {
    ColumnPlan& plan = _columnPlan;
    // The sizes are compared first, which keeps plan.keys[i] in range in the loop below. The
    // pointer test stops a plan made for one table from being used for another with the same keys.
    bool samePlan = plan.known == &known && plan.keys.size() == row.size();
    if (samePlan) {
        size_t i = 0;
        for (auto it = row.begin(); samePlan && it != row.end(); ++it, ++i) samePlan = it.key() == plan.keys[i];
    }
    if (!samePlan) {
        // For keys amount, cloud_id and extra, where the table lacks extra, kept becomes true,
        // true, false, keptCount is 2 and dropped holds extra.
        plan = ColumnPlan{&known, {}, {}, {}, {}, 0};
        for (auto it = row.begin(); it != row.end(); ++it) {
            const QString key = fromStd(it.key());
            const bool isKnown = known.contains(key);
            plan.keys.push_back(it.key());
            plan.names.push_back(key);
            plan.kept.push_back(isKnown);
            if (isKnown) ++plan.keptCount;
            else plan.dropped << key;
        }
    }
    Row kept;
    kept.reserve(plan.keptCount);
    size_t i = 0;
    for (auto it = row.begin(); it != row.end(); ++it, ++i) {
        // The plan's lists run parallel to the row's keys, so i must advance for dropped columns
        // too.
        if (plan.kept[i]) kept.append(plan.names[i], SyncRowFormat::sqlValueOf(it.value()));
    }
    if (!plan.dropped.isEmpty()) log::info(kSyncLocalDataSourceTag, QStringLiteral("Dropped unknown columns from upsert: [%1]").arg(plan.dropped.join(QStringLiteral(", "))));
    return kept;
}

// Decides whether an incoming row may replace a stored one. The dirty test comes first, so an
// unpushed local edit wins whatever the times say. After that a stored row without updated_at
// loses, and an incoming row without one loses to a stored row that has it.
bool SyncLocalDataSource::isServerNewer(const Row& local, const Row& incoming) {
    if (local.value(QStringLiteral("is_dirty")).toLongLong() == 1) return false;
    if (isEmptyValue(local, QStringLiteral("updated_at"))) return true;
    if (isEmptyValue(incoming, QStringLiteral("updated_at"))) return false;
    const auto localTime = Instant::parse(local.value(QStringLiteral("updated_at")).toString());
    const auto incomingTime = Instant::parse(incoming.value(QStringLiteral("updated_at")).toString());
    // The comparison is strict: with equal times the stored row stays, so fetching the same row
    // twice writes it once.
    if (localTime && incomingTime) return *incomingTime > *localTime;
    // At least one of the two times could not be parsed, and the incoming row is taken.
    return true;
}

// Looks at the incoming columns alone, so a column that exists just locally never counts as a
// difference. Ids, bookkeeping times and upload markers are ignored because they may differ while
// the record's content is the same.
bool SyncLocalDataSource::hasMeaningfulLocalDifference(const Row& local, const Row& incoming) {
    static const QSet<QString> ignored{QStringLiteral("id"),         QStringLiteral("is_dirty"),   QStringLiteral("source_device"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at"), kImageUploadedAt,
                                       kImagePurgedAt};
    const Json localJson = SyncRowFormat::rowToJson(local);
    const Json incomingJson = SyncRowFormat::rowToJson(incoming);
    for (auto it = incomingJson.begin(); it != incomingJson.end(); ++it) {
        if (ignored.contains(fromStd(it.key()))) continue;
        // A column missing locally reads as JSON null, so it equals an incoming null but differs
        // from any other incoming value.
        const Json localValue = localJson.value(it.key(), Json());
        if (!sameValue(localValue, it.value())) return true;
    }
    return false;
}

// ---- incoming rows ----

SyncLocalDataSource::UpsertCount SyncLocalDataSource::upsertByCloudId(const QString& table, bool needsCloudId, const std::vector<Json>& rows,
                                                                      bool throwOnFail) {
    // The result counts rows written and rows that raised an error. Rows passed over, such as
    // older ones, are in neither: of five rows with three written, one older and one failing,
    // written is 3 and failed is 1.
    UpsertCount count;
    if (rows.empty()) return count;
    const std::shared_ptr<Database> db = database();
    const QSet<QString>& known = knownColumns(*db, table);
    if (known.isEmpty()) {
        // Without the table's columns nothing can be checked, so nothing is written.
        const QString message = QStringLiteral("columns of %1 could not be read").arg(table);
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("upsert row failed (%1): %2").arg(table, message));
        if (throwOnFail) throw Error(message);
        count.failed = int(rows.size());
        return count;
    }
    std::vector<Row> filtered;
    filtered.reserve(rows.size());
    for (const Json& row : rows) filtered.push_back(filterUnknownColumns(row, known));

    for (size_t start = 0; start < filtered.size(); start += kUpsertBatchSize) {
        const size_t end = std::min(filtered.size(), start + size_t(kUpsertBatchSize));
        UpsertCount batch;
        // Each batch has its own transaction. With a batch size of 100, 250 rows would run as
        // 0–99, 100–199 and 200–249, and an error thrown in the third would leave the first two
        // stored.
        db->transaction([&] {
            for (size_t i = start; i < end; ++i) {
                // The catch sits inside the transaction so that one bad row does not end the batch
                // for the others. With throwOnFail the error is passed on through the transaction
                // instead, and the caller gets no counts.
                try {
                    upsertOne(*db, table, needsCloudId, filtered[i], batch.written);
                } catch (const std::exception& error) {
                    log::warning(kSyncLocalDataSourceTag, QStringLiteral("upsert row failed (%1): %2").arg(table, messageOf(error)));
                    if (throwOnFail) throw;
                    ++batch.failed;
                }
            }
        });
        count.written += batch.written;
        count.failed += batch.failed;
    }
    return count;
}

// Keeps one SyncMergeSql per table and returns it by reference, so what it holds is reused from
// row to row.
SyncMergeSql& SyncLocalDataSource::mergeSql(const QString& table) {
    auto found = _mergeSql.find(table);
    if (found == _mergeSql.end()) found = _mergeSql.emplace(table, SyncMergeSql(table)).first;
    return found->second;
}

// Applies the merge rule to one filtered row and raises written when the row was stored. Tables
// with cloud ids are matched by cloud_id, then by natural key; the others by id. It expects to run
// inside the caller's transaction, since its lookup and its write are separate statements.
void SyncLocalDataSource::upsertOne(Database& db, const QString& table, bool needsCloudId, Row row, int& written) {
    // Called after isServerNewer has agreed and before the update, while the stored values can
    // still be compared. The stored row is therefore not dirty at this point. A set _conflictSink
    // takes the report in place of the telemetry and the detector.
    auto reportConflictIfAny = [&](const Row& found) {
        if (isEmptyValue(found, QStringLiteral("updated_at")) || !hasMeaningfulLocalDifference(found, row)) return;
        if (_conflictSink) {
            _conflictSink(table);
            return;
        }
        SyncTelemetry::instance().conflictDetected(table);
        ConflictDetector::instance().recordConflict(table);
    };
    SyncMergeSql& sql = mergeSql(table);
    auto update = [&](const Row& values, const QVariant& id) {
        if (values.isEmpty()) return;
        QVariantList arguments = values.values();
        arguments << id;
        db.execute(sql.updateById(values.columns()), arguments);
    };
    if (needsCloudId) {
        const QVariant cloudId = row.value(QStringLiteral("cloud_id"));
        // A row without a cloud id is passed over without an error, unlike a row without an id in
        // the other branch, which counts as failed.
        if (cloudId.isNull() || cloudId.toString().isEmpty()) return;
        // The backend's id must not reach the local table: inserts let the database assign one,
        // and updates leave the stored id as it is.
        const Row insert = without(row, QStringLiteral("id"));
        // A new cloud_id is written in one step; a taken one goes through the
        // merge rule below. Tables known by a natural key look for a twin first.
        if (!naturalKeys().count(table)) {
            if (const std::optional<QString> insertIfNew = sql.insertIfNewCloudId(db, insert.columns())) {
                try {
                    // One changed row means the cloud_id was new and the work is done. Zero means
                    // it is already taken, and the merge rule below decides.
                    if (db.execute(*insertIfNew, insert.values()) == 1) {
                        ++written;
                        return;
                    }
                } catch (const DatabaseError&) {
                    // SQLite checks NOT NULL and CHECK before the cloud_id:
                    // a partial row for a stored record may still merge below.
                }
            }
        }
        const std::optional<Row> found = db.queryFirst(sql.selectByCloudId(), {cloudId});
        if (found) {
            if (!isServerNewer(*found, row)) return;
            reportConflictIfAny(*found);
            // Copied because the guard may remove columns from what is written.
            Row changes = insert;
            guardPendingUploadMarkers(*found, changes);
            update(changes, found->value(QStringLiteral("id")));
            ++written;
            return;
        }
        // Gives no twin for tables without a natural key, so their rows go on to the plain insert.
        const std::optional<Row> twin = findByNaturalKey(db, table, row);
        if (!twin) {
            // If the one-step insert above failed and no stored row has this cloud_id, the same
            // values fail here again, and this time the error reaches the batch loop.
            db.execute(sql.insert(insert.columns()), insert.values());
            ++written;
            return;
        }
        if (!isServerNewer(*twin, row)) return;
        // The values include cloud_id, so the twin takes over the backend's. If May 2024 is stored
        // under cloud id A and arrives under B, the stored row becomes B, and the next fetch finds
        // it by cloud_id. A dirty or newer twin keeps A.
        update(insert, twin->value(QStringLiteral("id")));
        log::info(kSyncLocalDataSourceTag, QStringLiteral("Resolved natural-key conflict in %1 by adopting server cloud_id=%2").arg(table, cloudId.toString()));
        ++written;
        return;
    }
    const QVariant id = row.value(QStringLiteral("id"));
    // Thrown so that the batch loop counts the row as failed or passes the error on.
    if (id.isNull() || id.toString().isEmpty()) throw RowFailure(QStringLiteral("row without id"));
    const std::optional<Row> found = db.queryFirst(sql.selectById(), {id});
    if (!found) {
        db.execute(sql.insert(row.columns()), row.values());
        ++written;
        return;
    }
    if (!isServerNewer(*found, row)) return;
    reportConflictIfAny(*found);
    Row changes = row;
    guardPendingUploadMarkers(*found, changes);
    update(changes, id);
    ++written;
}

// Matches on every column of the natural key and gives up when the row lacks one, as a partial key
// could hit an unrelated record. Soft-deleted rows match too, because deleted_at is not tested.
std::optional<Row> SyncLocalDataSource::findByNaturalKey(Database& db, const QString& table, const Row& row) {
    const auto key = naturalKeys().find(table);
    if (key == naturalKeys().end()) return std::nullopt;
    QStringList conditions;
    QVariantList values;
    for (const QString& column : key->second) {
        if (isEmptyValue(row, column)) return std::nullopt;
        conditions << quoted(column) + QStringLiteral(" = ?");
        values << row.value(column);
    }
    return db.queryFirst(QStringLiteral("SELECT * FROM %1 WHERE %2 LIMIT 1").arg(quoted(table), conditions.join(QStringLiteral(" AND "))), values);
}

// Strips the upload markers from an update while the local picture has not been uploaded. They are
// let through when the stored row already has image_uploaded_at, names no file, or names a file
// that cannot be found on disk.
void SyncLocalDataSource::guardPendingUploadMarkers(const Row& local, Row& update) const {
    if (!update.contains(kImageUploadedAt) && !update.contains(kImagePurgedAt)) return;
    if (!isEmptyValue(local, kImageUploadedAt)) return;
    QString name = local.value(QStringLiteral("imagePath")).toString();
    if (name.isEmpty()) name = local.value(QStringLiteral("file_name")).toString();
    if (name.isEmpty()) return;
    const std::optional<QString> path = ExpenseImagePathHelper::resolve(name);
    if (!path || !QFile::exists(*path)) return;
    // The file still waits for its upload: the backend's markers describe
    // another copy, and taking them would make the upload skip this one.
    update.remove(kImageUploadedAt);
    update.remove(kImagePurgedAt);
}

// For tables that hold a single row, whose ids need not agree with the backend's. Returns 0 when
// the local row is dirty or something failed. Returns 1 otherwise, even when the stored row was as
// new and nothing was written.
int SyncLocalDataSource::upsertSingleton(const QString& table, const Json& incoming, bool forceServerWins) {
    try {
        const std::shared_ptr<Database> db = database();
        const QSet<QString>& known = knownColumns(*db, table);
        if (known.isEmpty()) throw Error(QStringLiteral("columns of %1 could not be read").arg(table));
        const Row row = filterUnknownColumns(incoming, known);
        const Row copy = without(row, QStringLiteral("id"));
        const std::optional<Row> local = db->queryFirst(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(quoted(table)));
        if (!local) {
            insertQuoted(*db, table, copy);
            return 1;
        }
        // Tested before forceServerWins, which skips the time comparison but not this protection.
        if (local->value(QStringLiteral("is_dirty")).toLongLong() == 1) {
            log::info(kSyncLocalDataSourceTag, QStringLiteral("upsertSingleton(%1) skip — local is_dirty=1 (forceServerWins=%2). Dirty가 push로 해제될 때까지 보호.")
                                .arg(table, forceServerWins ? QStringLiteral("true") : QStringLiteral("false")));
            return 0;
        }
        if (forceServerWins || isServerNewer(*local, row)) updateQuotedById(*db, table, copy, local->value(QStringLiteral("id")));
        return 1;
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("upsertSingleton(%1) failed: %2").arg(table, messageOf(error)));
        return 0;
    }
}

// Marks rows as deleted in batches, which bounds the number of bound values per statement. No
// transaction spans the batches, so those already run stay applied when a later one fails. Without
// throwOnFail a failed batch is logged and the next one still runs.
int SyncLocalDataSource::applySoftDeletes(const QString& table, bool needsCloudId, const QStringList& ids, bool throwOnFail) {
    if (ids.isEmpty()) return 0;
    const std::shared_ptr<Database> db = database();
    const QString deletedAt = nowLocalText();
    const QString column = needsCloudId ? QStringLiteral("cloud_id") : QStringLiteral("id");
    int changed = 0;
    for (qsizetype start = 0; start < ids.size(); start += kSoftDeleteBatchSize) {
        const QStringList batch = ids.mid(start, kSoftDeleteBatchSize);
        // The time is bound first for the SET clause and the ids follow for the IN list: three ids
        // make four arguments.
        QVariantList arguments{deletedAt};
        for (const QString& id : batch) arguments << id;
        try {
            changed += db->execute(
                QStringLiteral("UPDATE %1 SET deleted_at = ? WHERE %2 IN (%3)").arg(quoted(table), quoted(column), placeholders(batch.size())),
                arguments);
        } catch (const std::exception& error) {
            log::warning(kSyncLocalDataSourceTag, QStringLiteral("applySoftDeletes batch failed (%1): %2").arg(table, messageOf(error)));
            if (throwOnFail) throw;
        }
    }
    return changed;
}

// ---- rows to push ----

void SyncLocalDataSource::ensureCloudIds(const QString& table) {
    // Gives a fresh UUID to rows whose cloud_id is NULL or empty, soft-deleted ones included. Each
    // row needs its own value, hence one UPDATE per row, with the read and the writes in one
    // transaction. is_dirty and updated_at are left alone.
    try {
        const std::shared_ptr<Database> db = database();
        const int assigned = db->transaction([&] {
            int count = 0;
            const QList<Row> rows = db->query(QStringLiteral("SELECT id FROM %1 WHERE cloud_id IS NULL OR cloud_id = ''").arg(quoted(table)));
            for (const Row& row : rows) {
                count += db->execute(QStringLiteral("UPDATE %1 SET cloud_id = ? WHERE id = ?").arg(quoted(table)),
                                     {QUuid::createUuid().toString(QUuid::WithoutBraces), row.value(QStringLiteral("id"))});
            }
            return count;
        });
        if (assigned > 0) log::info(kSyncLocalDataSourceTag, QStringLiteral("Assigned cloud_id to %1 rows in %2").arg(assigned).arg(table));
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("ensureCloudIds(%1) failed: %2").arg(table, messageOf(error)));
    }
}

// Soft-deleted rows are left out even when dirty. A failed read also gives an empty list, so the
// caller cannot tell it from having nothing to push.
QList<Row> SyncLocalDataSource::getDirtyRows(const QString& table) {
    try {
        return database()->query(QStringLiteral("SELECT * FROM %1 WHERE is_dirty = 1 AND deleted_at IS NULL").arg(quoted(table)));
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("getDirtyRows(%1) failed: %2").arg(table, messageOf(error)));
        return {};
    }
}

// Clears the flag just where updated_at is still the value the caller passes. A row sent with
// 10:00 and edited at 10:01 during the push does not match and stays dirty for the next one. IS is
// used instead of = so that a NULL updated_at matches NULL.
void SyncLocalDataSource::clearDirtyByIds(const QString& table, const QList<DirtyKey>& rows) {
    try {
        const std::shared_ptr<Database> db = database();
        const QString sql = QStringLiteral("UPDATE %1 SET is_dirty = 0 WHERE id = ? AND updated_at IS ?").arg(quoted(table));
        for (qsizetype start = 0; start < rows.size(); start += kClearDirtyBatchSize) {
            const QList<DirtyKey> batch = rows.mid(start, kClearDirtyBatchSize);
            db->transaction([&] {
                Statement statement = db->prepare(sql);
                for (const DirtyKey& key : batch) {
                    statement.bind(1, key.id).bind(2, key.updatedAt);
                    statement.execute();
                    // SQLite refuses new bindings on a statement that has been run and not reset.
                    statement.reset();
                }
            });
        }
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("clearDirtyByIds(%1) failed: %2").arg(table, messageOf(error)));
    }
}

// Tests for NULL alone, so it finds rows only until ensureCloudIds has filled the table. A
// deleted_at of 0 counts as not deleted here.
int SyncLocalDataSource::markCloudIdNullAsDirty() {
    try {
        return database()->execute(
            QStringLiteral("UPDATE expenses SET is_dirty = 1 WHERE cloud_id IS NULL AND (deleted_at IS NULL OR deleted_at = 0)"));
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("markCloudIdNullAsDirty(expenses) failed: ") + messageOf(error));
        return 0;
    }
}

// ---- pending deletes ----

QList<Row> SyncLocalDataSource::getPendingDeletes() {
    // Oldest deletes come first. A failed read looks like an empty queue.
    try {
        return database()->query(QStringLiteral("SELECT * FROM pending_deletes ORDER BY created_at ASC"));
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("getPendingDeletes failed: ") + messageOf(error));
        return {};
    }
}

// Reads the same key column that applySoftDeletes matches on, chosen by needsCloudId. On failure
// the result is an empty set with no log entry, which is the same answer as for a table without
// live rows.
QSet<QString> SyncLocalDataSource::getActiveCloudIds(const QString& table, bool needsCloudId) {
    QSet<QString> ids;
    try {
        const QString column = quoted(needsCloudId ? QStringLiteral("cloud_id") : QStringLiteral("id"));
        for (const Row& row : database()->query(
                 QStringLiteral("SELECT %1 AS cloud_key FROM %2 WHERE deleted_at IS NULL AND %1 IS NOT NULL").arg(column, quoted(table)))) {
            ids.insert(row.value(QStringLiteral("cloud_key")).toString());
        }
    } catch (const std::exception&) {
        return {};
    }
    return ids;
}

// Returns 0 both when no entry matched and when the statement failed.
int SyncLocalDataSource::removePendingDelete(const QString& cloudTable, const QString& cloudId) {
    try {
        return database()->execute(QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = ? AND cloud_id = ?"), {cloudTable, cloudId});
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("removePendingDelete(%1, %2) failed: %3").arg(cloudTable, cloudId, messageOf(error)));
        return 0;
    }
}

int SyncLocalDataSource::incrementPendingDeleteRetry(const QString& cloudTable, const QString& cloudId) {
    try {
        // The count is raised inside the statement, so no earlier read of it can be out of date.
        return database()->execute(QStringLiteral("UPDATE pending_deletes SET retry_count = retry_count + 1 WHERE cloud_table = ? AND cloud_id = ?"),
                                   {cloudTable, cloudId});
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("incrementPendingDeleteRetry(%1, %2) failed: %3").arg(cloudTable, cloudId, messageOf(error)));
        return 0;
    }
}

// ---- coverage ----

void SyncLocalDataSource::ensureCoverageTable(Database& db) {
    // Created on demand: the methods that read or write coverage call this first, so they work on
    // a database that has never had the table.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_table_coverage (table_name TEXT PRIMARY KEY, covered_at TEXT)"));
}

QString SyncLocalDataSource::timeTextNow() { return nowLocalText(); }

void SyncLocalDataSource::markTableBackfilled(const QString& table) { markTableBackfilled(table, nowLocalText()); }

// Marking a table again replaces its earlier time, as table_name is the primary key. A failure is
// only logged, and the table then stays absent from getBackfilledTables unless it was marked
// before.
void SyncLocalDataSource::markTableBackfilled(const QString& table, const QString& coveredAt) {
    try {
        const std::shared_ptr<Database> db = database();
        ensureCoverageTable(*db);
        db->execute(QStringLiteral("INSERT OR REPLACE INTO sync_table_coverage (table_name, covered_at) VALUES (?, ?)"), {table, coveredAt});
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("markTableBackfilled(%1) failed: %2").arg(table, messageOf(error)));
    }
}

QSet<QString> SyncLocalDataSource::getBackfilledTables() {
    QSet<QString> tables;
    try {
        const std::shared_ptr<Database> db = database();
        ensureCoverageTable(*db);
        for (const Row& row : db->query(QStringLiteral("SELECT table_name FROM sync_table_coverage"))) {
            tables.insert(row.value(QStringLiteral("table_name")).toString());
        }
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("getBackfilledTables failed: ") + messageOf(error));
        // Drops whatever was gathered, so after a failure no table counts as covered.
        return {};
    }
    return tables;
}

// ---- cursor ----

SyncMeta SyncLocalDataSource::getSyncMeta() {
    // The cursor is the single row with id 1. A missing row, one that cannot be converted and a
    // failed read all give a default SyncMeta, without a log entry.
    try {
        const std::optional<Row> row = database()->queryFirst(QStringLiteral("SELECT * FROM sync_meta WHERE id = 1"));
        if (!row) return {};
        return SyncMeta::fromRow(*row).value_or(SyncMeta{});
    } catch (const std::exception&) {
        return {};
    }
}

// Unlike most writes here, this one does not catch errors: a cursor that could not be stored is
// reported to the caller.
void SyncLocalDataSource::updateSyncMeta(const SyncMeta& meta) {
    // The row also records whose rows these are (`sync_user_id`); a cursor
    // written without an owner leaves that record as it stands.
    const Row row = meta.toRow();
    if (meta.syncUserId) {
        database()->insert(QStringLiteral("sync_meta"), row, Database::ConflictAction::Replace);
        return;
    }
    // With owner U and version 40 stored, writing version 55 without an owner leaves U and 55.
    // Replacing the whole row would lose U.
    database()->execute(QStringLiteral("INSERT INTO sync_meta (id, last_sync_at, last_sync_version) VALUES (1, ?, ?) "
                                       "ON CONFLICT (id) DO UPDATE SET last_sync_at = excluded.last_sync_at, "
                                       "last_sync_version = excluded.last_sync_version"),
                        {row.value(QStringLiteral("last_sync_at")), row.value(QStringLiteral("last_sync_version"))});
}

// Clears both markers wherever either is set, without touching is_dirty or updated_at. expenses is
// done first and stays cleared if the attachments fail.
void SyncLocalDataSource::resetImageUploadMarkers() {
    try {
        const std::shared_ptr<Database> db = database();
        const QString sql = QStringLiteral(
            "UPDATE %1 SET image_uploaded_at = NULL, image_purged_at = NULL WHERE image_uploaded_at IS NOT NULL OR image_purged_at IS NOT NULL");
        db->execute(sql.arg(QStringLiteral("expenses")));
        // The attachments table may not exist, and an UPDATE on a missing table would raise an
        // error.
        if (db->queryFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='expense_attachments' LIMIT 1"))) {
            db->execute(sql.arg(QStringLiteral("expense_attachments")));
        }
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("resetImageUploadMarkers failed: ") + messageOf(error));
    }
}

// ---- counts and reads ----

namespace {

// A category counts as the user's when the user made it (an id that is not
// a seed), gave it a budget or changed it since it was seeded (dirty).
// "isDefault" marks only "other", so it cannot tell the six other seeds
// apart from the user's own categories.
QString userCategoryCondition() {
    QStringList seedIds;
    for (const DefaultCategory& seed : DefaultCategories::expenseCategories(QStringLiteral("ko"))) {
        // The ids are written into the SQL as literals instead of being bound, so a seed id must
        // not contain an apostrophe.
        seedIds << QStringLiteral("'%1'").arg(seed.id);
    }
    // A clean seed with a NULL or zero budget is not counted; the same seed with a budget of 50000
    // is.
    return QStringLiteral("deleted_at IS NULL AND (COALESCE(budget_amount, 0) > 0 OR is_dirty = 1 OR id NOT IN (%1))").arg(seedIds.join(u", "));
}

}  // namespace

// Counts live rows over the sync tables, with stricter conditions for three of them. A budgets row
// with zero amounts, start day 1 and no last-day setting adds nothing, while changing its start
// day to 25 makes it count.
int SyncLocalDataSource::getTotalActiveRowCount() {
    // Seeded defaults (categories as seeded, the default budget row, seed
    // income categories) are not the user's data.
    static const std::map<QString, QString> conditions{
        {QStringLiteral("categories"), userCategoryCondition()},
        {QStringLiteral("budgets"),
         QStringLiteral("deleted_at IS NULL AND (COALESCE(monthly_budget, 0) > 0 OR COALESCE(income, 0) > 0 OR COALESCE(fixed_expenses, 0) > 0 "
                        "OR COALESCE(start_day, 1) != 1 OR COALESCE(use_last_day_of_month, 0) != 0)")},
        {QStringLiteral("income_categories"), QStringLiteral("deleted_at IS NULL AND is_seed = 0")},
    };
    // Outside the try block, so a database that is not open raises an error. A table whose count
    // fails is logged and adds 0, which can make the total too low.
    std::shared_ptr<Database> db = database();
    int total = 0;
    for (const SyncTable& table : syncTables()) {
        const auto special = conditions.find(table.localTable);
        const QString condition = special != conditions.end() ? special->second : QStringLiteral("deleted_at IS NULL");
        try {
            total += db->queryValue(QStringLiteral("SELECT COUNT(*) AS c FROM %1 WHERE %2").arg(quoted(table.localTable), condition)).toInt();
        } catch (const std::exception& error) {
            log::warning(kSyncLocalDataSourceTag, QStringLiteral("getTotalActiveRowCount(%1) failed: %2").arg(table.localTable, messageOf(error)));
        }
    }
    return total;
}

// Gives live rows whether dirty or not; a failed read gives an empty list, as in getDirtyRows.
QList<Row> SyncLocalDataSource::getAllRows(const QString& table) {
    try {
        return database()->query(QStringLiteral("SELECT * FROM %1 WHERE deleted_at IS NULL").arg(quoted(table)));
    } catch (const std::exception& error) {
        log::warning(kSyncLocalDataSourceTag, QStringLiteral("getAllRows(%1) failed: %2").arg(table, messageOf(error)));
        return {};
    }
}

}  // namespace quillet
