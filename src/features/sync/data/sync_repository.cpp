/*
 * Runs the full pull of a signed-in account's synced tables from the backend into the local
 * database, and answers the questions around it: who is signed in, whose data is stored, whether
 * the session still holds. A pull first takes a version snapshot, then starts the table reads
 * together, applies their results one table after another, and stores the snapshot as cursor only
 * if no table reported an error. Long work is cut into turns and pool jobs. Coroutines hold a weak
 * reference to a shared lifetime token, which expires when the repository or its backend client
 * goes, so that they stop instead of touching freed state.
 */
#include "features/sync/data/sync_repository.h"

#include "core/database/database.h"
#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "core/utils/event_loop_turn.h"
#include "core/utils/pool_work.h"
#include "data/expense_database.h"
#include "features/sync/data/local_data_owner.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_local_data_source.h"
#include "features/sync/data/sync_pull_writer.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>

namespace quillet {

namespace {

constexpr auto kTag = u"Sync";

}  // namespace

// A missing key, a JSON null and an empty string all mean a live row. Any other value counts as
// deleted, whatever its type, since the timestamp itself is not parsed here.
bool SyncRepository::isDeletedRow(const Json& row) {
    const auto found = row.find("deleted_at");
    return found != row.end() && !found->is_null() && !(found->is_string() && found->get<std::string>().empty());
}

// Prefers `cloud_id` and falls back to `id` when that is missing, null or empty. An integer id
// becomes its decimal text, so {"cloud_id": null, "id": 42} gives "42". With neither usable the
// result is a null string, which applyFetchedRows skips.
QString SyncRepository::deletedIdOf(const Json& row) {
    for (const char* key : {"cloud_id", "id"}) {
        const Json& value = row.value(key, Json());
        if (value.is_string() && !value.get<std::string>().empty()) return jsonString(value);
        if (value.is_number_integer()) return QString::number(value.get<qint64>());
    }
    return {};
}

SyncRepository::SyncRepository(Dependencies dependencies) : _dependencies(std::move(dependencies)) {
    auto database = _dependencies.database;
    if (!database) database = [] { return ExpenseDatabase::instance().openDatabase(); };
    // Both helpers get the same connection source. The order matters: the first takes a copy, the
    // second takes the function by move, after which `database` must not be used again.
    _local = std::make_unique<SyncLocalDataSource>(database);
    _writer = std::make_unique<SyncPullWriter>(std::move(database));
    if (_dependencies.client) {
        // Without a client `_cloud` stays null; the methods that need the backend test for this
        // and report a failure instead of dereferencing it.
        _cloud = std::make_unique<SyncCloudDataSource>(*_dependencies.client, _dependencies.deviceId);
        // A running task may keep this repository past the client (the
        // start-up that made both closing under a pull): it then finds nobody
        // signed in instead of a freed client.
        _clientGone = QObject::connect(_dependencies.client, &QObject::destroyed, [this] { forgetClient(); });
    }
}

// The connected lambda holds a bare `this` and has no receiver object that would end the
// connection by itself. Left connected, a client destroyed later would call forgetClient() on a
// freed repository.
SyncRepository::~SyncRepository() { QObject::disconnect(_clientGone); }

// The cloud source was built on a reference to the client, so it goes together with the pointer.
// Replacing the token expires the weak references that running coroutines took from the old one,
// while work started afterwards gets a valid one.
void SyncRepository::forgetClient() {
    _dependencies.client = nullptr;
    _cloud.reset();
    // The work of the gone client ends at its next turn, as when the
    // repository itself goes.
    _lifetime = std::make_shared<const int>(0);
}

// No client, no user and a user with an empty id are all treated as signed out, so callers never
// receive an empty id.
std::optional<QString> SyncRepository::currentUserId() const {
    if (!_dependencies.client) return std::nullopt;
    const auto user = _dependencies.client->auth().currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

bool SyncRepository::isAuthenticated() const { return currentUserId().has_value(); }

SyncMeta SyncRepository::getSyncMeta() { return _local->getSyncMeta(); }

int SyncRepository::getTotalLocalRowCount() { return _local->getTotalActiveRowCount(); }

void SyncRepository::resetSyncMeta() {
    _local->updateSyncMeta(SyncMeta{});
    _local->resetImageUploadMarkers();
}

bool SyncRepository::localDataBelongsToCurrentUser() const {
    const std::optional<QString> user = currentUserId();
    if (!user) return false;
    // Without preferences there is no recorded owner to compare with, so the data counts as the
    // signed-in user's own. recordLocalDataOwner() likewise records nothing in that case.
    if (!_dependencies.preferences) return true;
    const std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    return LocalDataOwner::belongsTo(*_dependencies.preferences, db.get(), *user);
}

void SyncRepository::recordLocalDataOwner() {
    const std::optional<QString> user = currentUserId();
    if (!user || !_dependencies.preferences) return;
    // A database that holds another account's rows keeps its owner: taking
    // it over here would let that account's unsent rows go to this one.
    const std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
    const std::optional<QString> owner = LocalDataOwner::read(*_dependencies.preferences, db.get());
    // Only a database without an owner, or one already owned by this user, gets past here: with
    // owner A stored and B signed in, the record stays A.
    if (owner && *owner != *user) return;
    LocalDataOwner::record(*_dependencies.preferences, db.get(), *user);
}

// Gives the number of errors only, not their texts, for example
// "success(pushed=0,pulled=12,errors=1)". A pull with table errors therefore still reads as a
// success.
QString SyncRepository::syncResultLabel(const Result<SyncResult>& result) {
    if (result.isFailure()) return QStringLiteral("failure(%1)").arg(result.message());
    const SyncResult& value = result.value();
    return QStringLiteral("success(pushed=%1,pulled=%2,errors=%3)").arg(value.pushed).arg(value.pulled).arg(value.errors.size());
}

// Keeps "no answer" apart from "refused": a missing client or an empty reply gives
// kSessionCheckNoAnswer, while an inactive session gives its own status as the message, or a fixed
// text if that status is empty. Callers can tell the two cases apart by the message.
QCoro::Task<Result<std::optional<QDateTime>>> SyncRepository::validateDesktopSession() {
    if (!_cloud) co_return Failure(kSessionCheckNoAnswer);
    const std::optional<SyncSessionStatus> answer = co_await _cloud->validateSession();
    if (!answer) co_return Failure(kSessionCheckNoAnswer);
    if (answer->isActive()) {
        std::optional<QDateTime> expiresAt;
        if (answer->expiresAt) {
            // An expiry that cannot be parsed is left out rather than treated as a refusal; the
            // active session still yields a success, just without a time.
            if (const auto parsed = Instant::parse(*answer->expiresAt)) expiresAt = parsed->toLocal().toDateTime();
        }
        co_return Success<std::optional<QDateTime>>{expiresAt};
    }
    if (answer->status.isEmpty()) co_return Failure(QStringLiteral("desktop_session_inactive"));
    co_return Failure(answer->status);
}

// ---- conversions ----

Json SyncRepository::cloudToLocalSingleton(const Json& row) {
    // Works on a copy, leaving the fetched row as it was. The fields taken out are not passed on
    // to the local write, and `deleted_at` is forced to null, so the single record is always
    // stored as live.
    Json copy = row;
    copy.erase("user_id");
    copy.erase("sync_version");
    copy.erase("is_dirty");
    copy["deleted_at"] = nullptr;
    SyncRowFormat::normalizeTimestampsFromCloud(copy);
    return copy;
}

Json SyncRepository::localToCloud(const SyncTable& table, const Row& row) const {
    return SyncRowFormat::toCloudRow(table, SyncRowFormat::rowToJson(row), SyncRowFormat::DeletedAt::drop).row;
}

// ---- full pull ----

bool SyncRepository::fullReadIncludesDeleted(const SyncTable& table) {
    // Deleted cloud rows matter only if there may be a local copy to delete. An empty local table
    // can therefore skip them, while one matching row is enough to ask for them.
    if (table.pullIncludesDeleted) return true;
    if (table.isSingleton) return false;
    try {
        const std::shared_ptr<Database> db = _dependencies.database ? _dependencies.database() : ExpenseDatabase::instance().openDatabase();
        if (!db) return false;
        // The table name is placed in the SQL text, where a bound parameter cannot stand, so it is
        // checked before the statement is built.
        Database::requireIdentifier(table.localTable);
        // In a table that uses cloud ids, a row without one has not been linked to a cloud row, so
        // no cloud deletion could refer to it and it does not count here.
        const QString condition = table.needsCloudId ? QStringLiteral(" WHERE cloud_id IS NOT NULL") : QString();
        return db->queryFirst(QStringLiteral("SELECT 1 FROM \"%1\"%2 LIMIT 1").arg(table.localTable, condition)).has_value();
    } catch (const std::exception& error) {
        // Reading the deleted rows too costs a little; missing them brings deleted rows back.
        log::warning(kTag, QStringLiteral("Local identity check of %1 failed: %2").arg(table.localTable, messageOf(error)));
        return true;
    }
}

QCoro::Task<SyncRepository::VersionSnapshot> SyncRepository::readVersionSnapshot() {
    // One small read per table, all at once; the largest answer is the snapshot.
    auto latestOf = [](SyncCloudDataSource* cloud, const SyncTable* table) -> QCoro::Task<std::pair<qint64, QString>> {
        // A failed read becomes a value, version 0 plus a text, so that one table's error does not
        // abandon the others. The lambda captures nothing; its pointers are parameters, which the
        // coroutine frame copies, so it stays valid across the suspension.
        QString failure;
        try {
            if (!cloud) throw Error(QStringLiteral("backend client not ready"));
            const qint64 latest = co_await cloud->getLatestVersion(table->cloudTable);
            co_return std::pair<qint64, QString>{latest, QString()};
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        log::warning(kTag, QStringLiteral("Version snapshot of %1 failed: %2").arg(table->cloudTable, failure));
        co_return std::pair<qint64, QString>{0, QStringLiteral("version %1: %2").arg(table->localTable, failure)};
    };
    std::vector<QCoro::Task<std::pair<qint64, QString>>> reads;
    // A QCoro task starts running when it is created, so this loop launches all the reads and the
    // next one merely collects them in order.
    for (const SyncTable& table : syncTables()) reads.push_back(latestOf(_cloud.get(), &table));
    VersionSnapshot snapshot;
    for (auto& read : reads) {
        const auto [version, failure] = co_await std::move(read);
        // A failed read adds 0 and cannot raise the maximum: answers of 120, 0 (failed) and 135
        // give 135 with one error. That error later keeps pullAll() from storing the cursor.
        snapshot.version = std::max(snapshot.version, version);
        if (!failure.isEmpty()) snapshot.errors << failure;
    }
    co_return snapshot;
}

QCoro::Task<SyncRepository::CloudFetchResult> SyncRepository::fetchCloudData(const SyncTable& table, bool includeDeleted) {
    QString failure;
    try {
        if (!_cloud) throw Error(QStringLiteral("backend client not ready"));
        // Shared ownership, because the job on the pool thread uses both vectors and must keep
        // them alive even if this coroutine's frame goes first.
        auto read = std::make_shared<std::vector<Json>>();
        if (includeDeleted) *read = co_await _cloud->getChangedRows(table.cloudTable, 0);
        else *read = co_await _cloud->getAllRows(table.cloudTable);
        // On a pool thread: for 100,000 rows the split and the freeing of
        // the read took the window's thread 200 ms on a loaded machine.
        auto split = std::make_shared<CloudFetchResult>();
        // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
        std::function<void()> splitting = [read, split] {
            // Most rows are live: one allocation, not the growth steps.
            split->rows.reserve(read->size());
            for (Json& row : *read) {
                if (isDeletedRow(row)) split->deletedRows.push_back(std::move(row));
                else split->rows.push_back(std::move(row));
            }
            // Releases the moved-from elements while still on the pool thread; otherwise that work
            // would fall to whichever thread drops the last reference.
            read->clear();
        };
        co_await runOnPool(std::move(splitting));
        co_return std::move(*split);
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kTag, QStringLiteral("Fetch %1 failed: %2").arg(table.cloudTable, failure));
    CloudFetchResult failed;
    // The error travels inside the result instead of being thrown, so pullAll() can go on with the
    // other tables. It is prefixed with the local table name.
    failed.error = table.localTable + QStringLiteral(": ") + failure;
    co_return failed;
}

// Writes the live rows first and the deletions after them. `fetched` is emptied as it goes and
// belongs to the caller, who must keep it alive until the task ends.
QCoro::Task<SyncRepository::ApplyCount> SyncRepository::applyFetchedRows(const SyncTable& table, CloudFetchResult& fetched) {
    ApplyCount count;
    if (!fetched.rows.empty()) {
        if (table.isSingleton) {
            // Only the first live row of a single-record table is used; further ones are ignored.
            count.written += _local->upsertSingleton(table.localTable, cloudToLocalSingleton(fetched.rows.front()));
        } else {
            for (size_t start = 0; start < fetched.rows.size(); start += kRowsPerTurn) {
                // The last slice may be shorter: if kRowsPerTurn were 500, 1,200 rows would go out
                // as 0–500, 500–1,000 and 1,000–1,200.
                const size_t end = std::min(fetched.rows.size(), start + size_t(kRowsPerTurn));
                std::vector<Json> turn;
                turn.reserve(end - start);
                for (size_t i = start; i < end; ++i) {
                    // The contents move out but the vector keeps its length, which pullAll() still
                    // reads afterwards for its log line and row count.
                    turn.push_back(std::move(fetched.rows[i]));
                    fetched.rows[i] = Json();
                }
                const std::weak_ptr<const void> alive = _lifetime;
                QCoro::Task<SyncLocalDataSource::UpsertCount> writing = _writer->upsertCloudRows(table, std::move(turn));
                const SyncLocalDataSource::UpsertCount written = co_await std::move(writing);
                count.written += written.written;
                count.failed += written.failed;
                // The next job is handed over a turn later, so the pull stops
                // between two jobs when the repository went meanwhile.
                co_await nextEventLoopTurnWhileAlive(alive);
            }
        }
    }
    if (!fetched.deletedRows.empty()) {
        QStringList ids;
        for (const Json& row : fetched.deletedRows) {
            const QString id = deletedIdOf(row);
            // A deletion without a usable id cannot be matched to a local row; it is passed over
            // and not counted as failed.
            if (!id.isEmpty()) ids << id;
        }
        count.written += _local->applySoftDeletes(table.localTable, table.needsCloudId, ids);
    }
    co_return count;
}

// The name is taken by value because the coroutine may still need it after the caller's argument
// has gone.
QCoro::Task<void> SyncRepository::markTableCovered(QString table) {
    const std::weak_ptr<const void> alive = _lifetime;
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    QCoro::Task<void> writing = _writer->markTableBackfilled(table);
    co_await std::move(writing);
    // std::suspend_always has nothing that would resume it, so neither this coroutine nor the one
    // awaiting it continues. Returning normally would let pullAll() go on to use members of a
    // repository that no longer exists.
    if (alive.expired()) co_await std::suspend_always{};  // gone meanwhile: the work ends here
}

// Checks the token again after the write, for the same reason as markTableCovered(): the caller
// still records the data owner afterwards.
QCoro::Task<void> SyncRepository::writeCursor(SyncMeta meta) {
    const std::weak_ptr<const void> alive = _lifetime;
    QCoro::Task<void> writing = _writer->updateSyncMeta(meta);
    co_await std::move(writing);
    if (alive.expired()) co_await std::suspend_always{};
}

QCoro::Task<void> SyncRepository::pullGifticonImages() {
    try {
        for (const Row& row : _local->getAllRows(QStringLiteral("gifticons"))) {
            const QString id = row.value(QStringLiteral("id")).toString();
            if (id.isEmpty() || row.value(QStringLiteral("image_path")).toString().isEmpty()) continue;
            log::info(kTag, QStringLiteral("GifticonPathHelper not initialized, skipping download for ") + id);
        }
    } catch (const std::exception& error) {
        // Ends here, so trouble reading this table neither holds back the cursor nor turns the
        // whole pull into a failure.
        log::warning(kTag, QStringLiteral("Pull gifticon images failed: ") + messageOf(error));
    }
    co_return;
}

// Fails only when nobody is signed in or something throws outside the per-table handling. Errors
// of single tables come back inside a success, so callers must look at `errors` as well.
QCoro::Task<Result<SyncResult>> SyncRepository::pullAll() {
    if (!isAuthenticated()) co_return Failure(QStringLiteral("auth_missing"));
    QString failure;
    std::exception_ptr cause;
    try {
        // Must come before the table reads. With a snapshot of 135, a row changed to version 140
        // during the reads still lies above the stored cursor and can be found by a later read
        // from there; a snapshot taken afterwards could hide it.
        const VersionSnapshot snapshot = co_await readVersionSnapshot();
        const std::vector<SyncTable>& tables = syncTables();
        std::vector<QCoro::Task<CloudFetchResult>> fetches;
        fetches.reserve(tables.size());
        // The local check runs here for each table before any fetched row is written, so it judges
        // the state from before this pull. The tasks keep a reference to `table`, which is why the
        // loop must run over the lasting list and not over copies.
        for (const SyncTable& table : tables) fetches.push_back(fetchCloudData(table, fullReadIncludesDeleted(table)));
        std::vector<CloudFetchResult> fetched;
        fetched.reserve(tables.size());
        for (auto& fetch : fetches) fetched.push_back(co_await std::move(fetch));

        // Not the highest version read: a table read may have ended before a
        // change that another table's later pages already outrank.
        const qint64 cursor = snapshot.version;

        int pulled = 0;
        QStringList errors = snapshot.errors;
        for (size_t i = 0; i < tables.size(); ++i) {
            const SyncTable& table = tables[i];
            CloudFetchResult& result = fetched[i];
            if (result.error) {
                errors << *result.error;
                // The failed table is neither written nor marked as covered, but the remaining
                // ones are still applied.
                continue;
            }
            QString writeFailure;
            try {
                const ApplyCount count = co_await applyFetchedRows(table, result);
                pulled += count.written;
                if (count.failed > 0) {
                    // Rows that could not be written must be read again, so
                    // the table stays uncovered and the cursor stays put.
                    writeFailure = QStringLiteral("%1 rows not applied").arg(count.failed);
                } else {
                    // Reached only when each row was applied, so a table is not marked on a
                    // partial write. If the marking itself throws, the handler below reports it as
                    // a write failure.
                    QCoro::Task<void> covering = markTableCovered(table.localTable);
                    co_await std::move(covering);
                    log::info(kTag, QStringLiteral("Pull %1: %2 rows").arg(table.localTable).arg(result.rows.size()));
                    // Counts live rows only, whereas `pulled` also includes the applied deletions,
                    // so the two can differ.
                    SyncTelemetry::instance().pullCount(table.localTable, int(result.rows.size()), 0);
                }
            } catch (const std::exception& error) {
                writeFailure = messageOf(error);
            }
            if (!writeFailure.isEmpty()) {
                errors << table.localTable + QStringLiteral(": ") + writeFailure;
                log::warning(kTag, QStringLiteral("Pull %1 write failed: %2").arg(table.localTable, writeFailure));
            }
        }
        // The emptied reads are freed on a pool thread: freeing the 100,000
        // slots of a table merged the allocator's free lists for 20-50 ms
        // of the window's CPU.
        auto spent = std::make_shared<std::vector<CloudFetchResult>>(std::move(fetched));
        // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
        std::function<void()> freeing = [spent] { spent->clear(); };
        co_await runOnPool(std::move(freeing));
        co_await pullGifticonImages();

        const QDateTime now = Clock::current().now();
        // A single error holds back the cursor for all tables, since they share one version. Rows
        // already applied stay in place.
        if (!errors.isEmpty()) {
            log::warning(kTag, QStringLiteral("PullAll finished with errors; sync_meta version is preserved to avoid skipping failed table rows. errors=[%1]")
                                   .arg(errors.join(QStringLiteral(", "))));
        } else {
            // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
            QCoro::Task<void> writing = writeCursor(SyncMeta{now, cursor, std::nullopt});
            co_await std::move(writing);
        }
        // Done even after table errors, because rows of this account may already have been stored
        // by then.
        recordLocalDataOwner();
        co_return Success<SyncResult>{SyncResult{0, pulled, errors, now}};
    } catch (const std::exception& error) {
        failure = messageOf(error);
        cause = std::current_exception();
    }
    co_return Failure(QStringLiteral("Pull failed: ") + failure, cause);
}

}  // namespace quillet
