/*
 * Keeps a shared group's incomes in step between the backend and a local mirror table, with the
 * backend as the authority. Loads fetch backend rows first and store them through upsertLocal;
 * saves and deletions reach the backend before the mirror, so a failed request leaves the mirror
 * row as it was. Category counts and source suggestions read the mirror alone, while the existence
 * check and the earliest date ask the backend alone. A row has a local id, used in the mirror, and
 * a cloud id that ties it to its backend row.
 */
#include "features/shared_ledger/data/shared_income_repository_impl.h"

#include "base/error.h"
#include "base/json.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/mirror_row_hider.h"
#include "features/shared_ledger/data/remote_page_reader.h"
#include "features/shared_ledger/data/shared_backend_client.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"
#include "features/shared_ledger/data/shared_remote_soft_delete.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"
#include "platform/state/provider_container.h"

#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

const QString kSharedIncomesRemote = QStringLiteral("sync_shared_incomes");
const QString kSharedIncomesLocal = QStringLiteral("shared_incomes");
const QString kSharedIncomeGroupRequired = QStringLiteral("Shared group id is required");
const QString kSharedIncomeIdRequired = QStringLiteral("Shared income id is required");
const QString kSharedIncomeCloudIdMissing = QStringLiteral("Shared income cloud id is missing");
const QString kSharedIncomeMissing = QStringLiteral("Shared income not found");

// A window of whole local days: from the start day's midnight to the next
// local midnight after the end day (exclusive), by calendar, so that a
// 25-hour autumn day keeps its last hour.
struct SharedIncomeWindow {
    // Milliseconds since the epoch, inclusive; an unset bound leaves that side open.
    std::optional<qint64> from;
    std::optional<qint64> until;

    // A missing or invalid date gives no bound. For start and end both on 5 March, from is 5 March
    // 00:00 and until is 6 March 00:00 local time, so an income at 23:59:59.999 on the 5th is
    // inside and one at midnight on the 6th is not.
    static SharedIncomeWindow of(const std::optional<QDate>& start, const std::optional<QDate>& end) {
        SharedIncomeWindow window;
        if (start && start->isValid()) window.from = start->startOfDay().toMSecsSinceEpoch();
        if (end && end->isValid()) window.until = end->addDays(1).startOfDay().toMSecsSinceEpoch();
        return window;
    }
    // " AND date >= ? AND date < ?" for the bounds given, values appended.
    QString localConditions(QVariantList& values) const {
        // Conditions and values must be appended in the same order, since the placeholders bind by
        // position. The caller has to have added the values for its earlier placeholders already.
        QString sql;
        if (from) {
            sql += QStringLiteral(" AND date >= ?");
            values.append(*from);
        }
        if (until) {
            sql += QStringLiteral(" AND date < ?");
            values.append(*until);
        }
        return sql;
    }
    // Puts the same half-open bounds on the backend query as localConditions puts on the mirror,
    // so both sides speak of the same set of rows.
    void applyTo(TableQuery& query) const {
        if (from) query.gte(QStringLiteral("date"), Json(*from));
        if (until) query.lt(QStringLiteral("date"), Json(*until));
    }
};

// A null, empty or blank column comes back as an empty string, so callers need a single isEmpty
// test.
QString trimmedSharedIncomeCloudId(const Row& row) { return row.value(QStringLiteral("cloud_id")).toString().trimmed(); }

// Marks one mirror row as gone from the backend.
void hideSharedIncomeRow(Database& database, const QString& groupId, qint64 localId, const QString& time) {
    // The row stays in the table with a deletion time, which the reads filter on. Clearing
    // is_dirty marks it as having no local change left to send.
    database.execute(QStringLiteral("UPDATE shared_incomes SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                    "source_device = 'desktop' WHERE group_id = ? AND id = ?"),
                     {time, time, groupId, localId});
}

// The columns of a local row after `id`, in the order toLocalMap writes them.
const QString& sharedIncomeUpdateSql() {
    // Built once from a default SharedIncome and then reused, so toLocalMap must give the same
    // columns in the same order for every record, id aside. updateSharedIncomeRow binds its values
    // by position against this text.
    static const QString sql = []() -> QString {
        QStringList assignments;
        for (const QString& column : SharedIncome().toLocalMap().columns()) assignments.append(column + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE shared_incomes SET ") + assignments.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE group_id = ? AND id = ?");
    }();
    return sql;
}

void updateSharedIncomeRow(Database& database, Row row, const QString& groupId, qint64 localId) {
    // The id is taken out because the statement has no placeholder for it in the SET part; leaving
    // it would shift every later value by one. The group id and local id then fill the WHERE part.
    row.remove(QStringLiteral("id"));
    QVariantList values(row.values().begin(), row.values().end());
    values << groupId << localId;
    database.execute(sharedIncomeUpdateSql(), values);
}

std::optional<Json> firstSharedIncomeRow(const std::vector<Json>& rows) {
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// A missing key, a null and an empty string all mean a live row; any other value means deleted.
bool isSharedIncomeRowDeleted(const Json& row) {
    const auto found = row.find("deleted_at");
    return found != row.end() && !found->is_null() && !(found->is_string() && found->get<std::string>().empty());
}

}  // namespace

SharedIncomeRepositoryImpl::SharedIncomeRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client)
    : _database(database), _client(std::move(client)) {}

// Throws instead of returning a Result, so it must be called inside a try block that turns the
// error into a Failure.
BackendClient& SharedIncomeRepositoryImpl::remote() const {
    if (!_client) throw Error(QStringLiteral("No backend connection"));
    return *_client;
}

// Looks for the row to overwrite by local id, then by cloud id, and inserts when neither matches.
// It returns the local id of the row written, or nullopt when the guard refuses the insert. Both
// lookups include the group id, so a record cannot update a row of another group.
std::optional<qint64> SharedIncomeRepositoryImpl::upsertLocal(Database& database, const SharedIncome& income) {
    const Row row = income.toLocalMap();
    if (income.id &&
        database.queryValue(QStringLiteral("SELECT id FROM shared_incomes WHERE group_id = ? AND id = ?"), {income.groupId, *income.id})
            .isValid()) {
        updateSharedIncomeRow(database, row, income.groupId, *income.id);
        return income.id;
    }
    // A record without a matching local id can still have a mirror row from an earlier load.
    // Updating that row in place keeps its local id, so ids already held by callers stay valid.
    if (income.cloudId && !income.cloudId->isEmpty()) {
        const QVariant existing = database.queryValue(
            QStringLiteral("SELECT id FROM shared_incomes WHERE group_id = ? AND cloud_id = ?"), {income.groupId, *income.cloudId});
        if (existing.isValid()) {
            updateSharedIncomeRow(database, row, income.groupId, existing.toLongLong());
            return existing.toLongLong();
        }
    }
    // The cloud id index spans groups: another group's row is never replaced.
    if (!SharedMirrorGuard::replaceRow(database, kSharedIncomesLocal, row)) return std::nullopt;
    // Must follow the insert directly, as another insert on this connection would change the
    // value.
    return database.lastInsertRowId();
}

// Loads the window from the backend, brings the mirror in line with it and answers from the
// mirror, so the returned incomes carry local ids. When the request fails the call fails; it does
// not fall back on the rows already stored.
QCoro::Task<Result<QList<SharedIncome>>> SharedIncomeRepositoryImpl::getIncomes(QString groupId, std::optional<QDate> startDate,
                                                                                std::optional<QDate> endDate) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    const SharedIncomeWindow window = SharedIncomeWindow::of(startDate, endDate);
    try {
        // Newest first, then by cloud id: a total order keeps the pages from
        // skipping or repeating rows.
        BackendClient* client = &remote();
        // The reader calls this to get a query for a page, so it captures the group and window by
        // value and builds a fresh query each time. The client is a plain pointer and relies on
        // this repository staying alive during the read.
        RemotePageReader::QueryOfPage pageQuery = [client, groupId, window] {
            TableQuery query = client->from(kSharedIncomesRemote);
            query.select(SharedIncome::remoteColumns()).eq(QStringLiteral("group_id"), Json(toStd(groupId)));
            window.applyTo(query);
            query.order(QStringLiteral("date"), {false, NullsOrder::last}).order(QStringLiteral("cloud_id"), {true, NullsOrder::last});
            return query;
        };
        const std::vector<Json> snapshot = co_await RemotePageReader::readAll(std::move(pageQuery));
        // Every row is read before anything is written: one bad row fails the read.
        std::vector<SharedIncome> records;
        records.reserve(snapshot.size());
        // The cloud ids the backend still has. The hiding step below compares the mirror against
        // this set.
        QSet<QString> snapshotIds;
        snapshotIds.reserve(qsizetype(snapshot.size()));
        for (const Json& row : snapshot) {
            records.push_back(SharedIncome::fromRemoteMap(row));
            if (records.back().cloudId && !records.back().cloudId->isEmpty()) snapshotIds.insert(*records.back().cloudId);
        }

        const std::shared_ptr<Database> database = co_await _database.database();
        // One transaction keeps a failure halfway through from leaving some rows of the snapshot
        // written and others not.
        if (!records.empty())
            database->transaction([&] {
                // The returned id is ignored: a record the guard refuses is left out of the answer
                // and does not fail the load.
                for (const SharedIncome& record : records) upsertLocal(*database, record);
            });

        // Must use the same window as the request. With wider bounds, mirror rows outside the
        // requested days would be missing from the snapshot and be hidden although the backend
        // still has them. It runs for an empty snapshot too, which is how a window emptied on the
        // backend empties here.
        MirrorRowHider::hide(*database, kSharedIncomesLocal,
                             MirrorRowHider::vanishedRows(*database, kSharedIncomesLocal, groupId, window.from, window.until,
                                                          snapshotIds),
                             nowInstant().toIso8601());

        // The group id comes first because its placeholder precedes the date conditions.
        QVariantList values{groupId};
        const QString conditions = window.localConditions(values);
        QList<SharedIncome> answer;
        for (const Row& row : database->query(
                 QStringLiteral("SELECT * FROM shared_incomes WHERE group_id = ? AND deleted_at IS NULL") + conditions +
                     QStringLiteral(" ORDER BY date DESC, id DESC"),
                 values))
            answer.append(SharedIncome::fromLocalMap(row));
        co_return Success<QList<SharedIncome>>{std::move(answer)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared incomes: "));
    }
}

// Uses the mirror row just to find the cloud id, then takes the content from the backend and
// stores it. An income that is absent or deleted is a success holding nullopt; a Failure means bad
// input, a missing cloud id or an error.
QCoro::Task<Result<std::optional<SharedIncome>>> SharedIncomeRepositoryImpl::getById(QString groupId, qint64 localId) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    try {
        const std::shared_ptr<Database> database = co_await _database.database();
        const std::optional<Row> local = database->queryFirst(
            QStringLiteral("SELECT * FROM shared_incomes WHERE group_id = ? AND id = ? AND deleted_at IS NULL"), {groupId, localId});
        if (!local) co_return Success<std::optional<SharedIncome>>{std::nullopt};
        const QString cloudId = trimmedSharedIncomeCloudId(*local);
        if (cloudId.isEmpty()) co_return Failure(kSharedIncomeCloudIdMissing);

        TableQuery query = remote().from(kSharedIncomesRemote);
        query.select(SharedIncome::remoteColumns())
            .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
            .eq(QStringLiteral("cloud_id"), Json(toStd(cloudId)));
        const std::optional<Json> remoteRow = co_await query.maybeSingle();
        const std::shared_ptr<Database> after = co_await _database.database();
        // The backend no longer has the row, so the mirror row is hidden to match before answering
        // none.
        if (!remoteRow) {
            hideSharedIncomeRow(*after, groupId, localId, nowInstant().toIso8601());
            co_return Success<std::optional<SharedIncome>>{std::nullopt};
        }
        // Setting the local id makes upsertLocal take its first path and update the row that was
        // asked for.
        const SharedIncome record = SharedIncome::fromRemoteMap(*remoteRow).copyWith({.id = localId});
        upsertLocal(*after, record);
        // Checked after the write, so that the mirror records the deletion before the caller is
        // told there is no income.
        if (record.deletedAt) co_return Success<std::optional<SharedIncome>>{std::nullopt};
        co_return Success<std::optional<SharedIncome>>{record};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared income: "));
    }
}

// Turns a cloud id into a local id and leaves the rest to getById; without a mirror row it fetches
// the income from the backend and stores it.
QCoro::Task<Result<std::optional<SharedIncome>>> SharedIncomeRepositoryImpl::getByCloudId(QString cloudId, QString groupId) {
    cloudId = cloudId.trimmed();
    groupId = groupId.trimmed();
    if (groupId.isEmpty() || cloudId.isEmpty()) co_return Failure(kSharedIncomeIdRequired);
    std::optional<qint64> localId;
    try {
        const std::shared_ptr<Database> database = co_await _database.database();
        // Hidden rows match here as well; for those getById answers none without a request.
        const QVariant found = database->queryValue(
            QStringLiteral("SELECT id FROM shared_incomes WHERE group_id = ? AND cloud_id = ?"), {groupId, cloudId});
        if (found.isValid()) localId = found.toLongLong();
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared income: "));
    }
    if (localId) co_return co_await getById(groupId, *localId);
    try {
        TableQuery query = remote().from(kSharedIncomesRemote);
        query.select(SharedIncome::remoteColumns())
            .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
            .eq(QStringLiteral("cloud_id"), Json(toStd(cloudId)));
        const std::optional<Json> remoteRow = co_await query.maybeSingle();
        if (!remoteRow) co_return Success<std::optional<SharedIncome>>{std::nullopt};
        SharedIncome record = SharedIncome::fromRemoteMap(*remoteRow);
        const std::shared_ptr<Database> database = co_await _database.database();
        // No id means the guard refused the row. The error thrown next is caught below and becomes
        // this call's Failure.
        const std::optional<qint64> stored = upsertLocal(*database, record);
        if (!stored) throw Error(QStringLiteral("its cloud id belongs to another group's income"));
        if (record.deletedAt) co_return Success<std::optional<SharedIncome>>{std::nullopt};
        // The backend record is given the mirror's id, so the caller can pass it on to methods
        // that take a local id.
        record.id = stored;
        co_return Success<std::optional<SharedIncome>>{std::move(record)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared income: "));
    }
}

QCoro::Task<Result<qint64>> SharedIncomeRepositoryImpl::saveIncome(SharedIncome income) {
    co_return co_await save(std::move(income), false);
}

QCoro::Task<Result<qint64>> SharedIncomeRepositoryImpl::saveMovedIncome(SharedIncome income) {
    co_return co_await save(std::move(income), true);
}

// Checks the input, then the category, then for an edit the stored row, and only then writes to
// the backend and the mirror. The result is the local id of the mirror row.
QCoro::Task<Result<qint64>> SharedIncomeRepositoryImpl::save(SharedIncome income, bool moved) {
    income.groupId = income.groupId.trimmed();
    income.createdByUserId = income.createdByUserId.trimmed();
    if (income.source) income.source = income.source->trimmed();
    // A blank category id such as "  " becomes no category, which also skips the backend lookup
    // further down.
    if (income.sharedIncomeCategoryId) {
        income.sharedIncomeCategoryId = income.sharedIncomeCategoryId->trimmed();
        if (income.sharedIncomeCategoryId->isEmpty()) income.sharedIncomeCategoryId.reset();
    }
    if (income.groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    if (income.createdByUserId.isEmpty()) co_return Failure(QStringLiteral("Shared income creator is required"));
    // Needs its own test because positive infinity would pass the next one. That one refuses 0 and
    // negative amounts.
    if (!std::isfinite(income.amount)) co_return Failure(QStringLiteral("Shared income amount is invalid"));
    if (!(income.amount > 0)) co_return Failure(QStringLiteral("Shared income amount must be positive"));

    try {
        const Json group(toStd(income.groupId));
        // The category must be live and in the same group on the backend; the mirror is not
        // consulted, as it may lag behind.
        if (income.sharedIncomeCategoryId) {
            TableQuery query = remote().from(QStringLiteral("sync_shared_income_categories"));
            query.select(QStringLiteral("cloud_id"))
                .eq(QStringLiteral("group_id"), group)
                .eq(QStringLiteral("cloud_id"), Json(toStd(*income.sharedIncomeCategoryId)))
                .is(QStringLiteral("deleted_at"), IsValue::null)
                .limit(1);
            if ((co_await query.rows()).empty()) co_return Failure(QStringLiteral("Shared income category not found"));
        }

        const QString givenCloudId = income.cloudId.value_or(QString()).trimmed();
        // A moved income skips the stored-row check, since its cloud id need not exist in the
        // target group yet. With local id 7 and a blank cloud id this is an edit, refused below;
        // with neither id it is a new income under a fresh UUID; with cloud id "abc" and moved set
        // it is written as "abc" without a lookup.
        const bool editsStoredRow = !moved && (income.id || !givenCloudId.isEmpty());
        // From here on income.cloudId is filled in any case, so the checks below must look at
        // givenCloudId to tell what the caller supplied.
        income.cloudId = givenCloudId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : givenCloudId;
        const Instant now = nowInstant();
        // An existing creation time is kept, while the update time is replaced on every save.
        if (!income.createdAt) income.createdAt = now;
        income.updatedAt = now;

        if (editsStoredRow) {
            // An edit with a local id but no cloud id has no backend row to change.
            if (givenCloudId.isEmpty()) co_return Failure(kSharedIncomeCloudIdMissing);
            TableQuery query = remote().from(kSharedIncomesRemote);
            query.select(QStringLiteral("cloud_id, deleted_at"))
                .eq(QStringLiteral("group_id"), group)
                .eq(QStringLiteral("cloud_id"), Json(toStd(givenCloudId)));
            // Without this check the upsert would create a row for an unknown cloud id, or write
            // over one already deleted on the backend.
            const std::optional<Json> stored = firstSharedIncomeRow(co_await query.limit(1).rows());
            if (!stored || isSharedIncomeRowDeleted(*stored)) co_return Failure(kSharedIncomeMissing);
        }

        TableQuery upsert = remote().from(kSharedIncomesRemote);
        // Group id and cloud id together are the conflict key, so saving the same income again
        // updates its row and adds no second one.
        upsert.upsert(income.toRemoteMap(), UpsertOptions{{QStringLiteral("group_id"), QStringLiteral("cloud_id")}});
        co_await upsert.execute();

        const std::shared_ptr<Database> database = co_await _database.database();
        // Reached only after the backend accepted the write; an exception from execute skips it
        // and leaves the mirror unchanged.
        const std::optional<qint64> localId = upsertLocal(*database, income);
        if (!localId) throw Error(QStringLiteral("its cloud id belongs to another group's income"));
        co_return Success<qint64>{*localId};
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to save shared income"), std::current_exception()),
                          std::current_exception());
    }
}

// Ends in one of three ways: a row absent from the backend is just hidden here, one already
// deleted there has its state copied, and a live one is deleted there and then hidden. All three
// count as success; an income that is not live in the mirror is a Failure.
QCoro::Task<Result<void>> SharedIncomeRepositoryImpl::deleteIncome(QString groupId, qint64 localId) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    try {
        const std::shared_ptr<Database> database = co_await _database.database();
        const std::optional<Row> local = database->queryFirst(
            QStringLiteral("SELECT cloud_id FROM shared_incomes WHERE group_id = ? AND id = ? AND deleted_at IS NULL"),
            {groupId, localId});
        if (!local) co_return Failure(kSharedIncomeMissing);
        const QString cloudId = trimmedSharedIncomeCloudId(*local);
        if (cloudId.isEmpty()) co_return Failure(kSharedIncomeCloudIdMissing);

        const Json group(toStd(groupId));
        const Json cloud(toStd(cloudId));
        TableQuery read = remote().from(kSharedIncomesRemote);
        read.select(SharedIncome::remoteColumns()).eq(QStringLiteral("group_id"), group).eq(QStringLiteral("cloud_id"), cloud);
        const std::optional<Json> remoteRow = co_await read.maybeSingle();
        if (!remoteRow) {
            const std::shared_ptr<Database> after = co_await _database.database();
            hideSharedIncomeRow(*after, groupId, localId, nowInstant().toIso8601());
            co_return ok();
        }
        if (isSharedIncomeRowDeleted(*remoteRow)) {
            const std::shared_ptr<Database> after = co_await _database.database();
            // Copies the backend's own deletion time and other fields instead of stamping a new
            // time.
            upsertLocal(*after, SharedIncome::fromRemoteMap(*remoteRow).copyWith({.id = localId}));
            co_return ok();
        }

        // One string serves both the backend and the mirror, so the two rows carry the same
        // deletion time.
        const QString deletedAt = nowInstant(true).toIso8601();
        // Comes before the local hide: if it throws, the income stays visible here and the
        // deletion can be tried again.
        co_await softDeleteSharedRemoteRow(remote(), kSharedIncomesRemote, groupId, cloudId, deletedAt,
                                           QStringLiteral("sync_shared_incomes soft delete"));

        const std::shared_ptr<Database> after = co_await _database.database();
        hideSharedIncomeRow(*after, groupId, localId, deletedAt);
        co_return ok();
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to delete shared income"), std::current_exception()),
                          std::current_exception());
    }
}

// Offers up to five distinct earlier sources containing the typed text, the most recently used
// first and ties by name. For " sal " the pattern is "%sal%". With no Result to carry an error, a
// database exception passes on to the caller.
QCoro::Task<QStringList> SharedIncomeRepositoryImpl::suggestSources(QString groupId, QString query) {
    groupId = groupId.trimmed();
    query = query.trimmed();
    if (groupId.isEmpty() || query.isEmpty()) co_return QStringList();
    const std::shared_ptr<Database> database = co_await _database.database();
    // The query's own "%" and "_" stay wildcards, as typed.
    CachedStatement statement = database->cached(QStringLiteral(
        "SELECT source FROM shared_incomes WHERE group_id = ? AND deleted_at IS NULL AND source IS NOT NULL AND source <> '' "
        "AND source LIKE ? GROUP BY source ORDER BY MAX(date) DESC, source ASC LIMIT 5"));
    // Parameters count from 1, whereas the result columns read below count from 0.
    statement->bind(1, groupId).bind(2, QString(QLatin1Char('%') + query + QLatin1Char('%')));
    QStringList sources;
    while (statement->step()) sources.append(statement->columnText(0));
    co_return sources;
}

// Asks the backend, so incomes not yet loaded into the mirror count too. One live row is enough to
// answer, hence the limit.
QCoro::Task<Result<bool>> SharedIncomeRepositoryImpl::hasAnyIncome(QString groupId) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    try {
        TableQuery query = remote().from(kSharedIncomesRemote);
        query.select(QStringLiteral("cloud_id"))
            .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
            .is(QStringLiteral("deleted_at"), IsValue::null)
            .limit(1);
        co_return Success<bool>{!(co_await query.rows()).empty()};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to check shared incomes: "));
    }
}

// An empty group and an unusable date both answer nullopt as a success.
QCoro::Task<Result<std::optional<QDateTime>>> SharedIncomeRepositoryImpl::getEarliestIncomeDate(QString groupId) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kSharedIncomeGroupRequired);
    try {
        TableQuery query = remote().from(kSharedIncomesRemote);
        query.select(QStringLiteral("date"))
            .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
            .is(QStringLiteral("deleted_at"), IsValue::null)
            .order(QStringLiteral("date"))
            .limit(1);
        const std::vector<Json> rows = co_await query.rows();
        if (rows.empty()) co_return Success<std::optional<QDateTime>>{std::nullopt};
        const Json date = rows.front().value("date", Json());
        // A missing key was turned into null above, so this one test covers missing, null and
        // non-integer values before get is called.
        if (!date.is_number_integer()) co_return Success<std::optional<QDateTime>>{std::nullopt};
        co_return Success<std::optional<QDateTime>>{QDateTime::fromMSecsSinceEpoch(date.get<qint64>())};
    } catch (...) {
        co_return failureFromCurrent(QString());
    }
}

// Counts live mirror rows without a request, so the number is as current as the last load or save.
// Hidden incomes do not count.
QCoro::Task<Result<int>> SharedIncomeRepositoryImpl::countByCategoryId(QString categoryId, QString groupId) {
    categoryId = categoryId.trimmed();
    groupId = groupId.trimmed();
    if (categoryId.isEmpty() || groupId.isEmpty()) co_return Failure(QStringLiteral("Shared income category id is required"));
    try {
        const std::shared_ptr<Database> database = co_await _database.database();
        const QVariant count = database->queryValue(
            QStringLiteral("SELECT COUNT(*) FROM shared_incomes WHERE group_id = ? AND shared_income_category_id = ? AND "
                           "deleted_at IS NULL"),
            {groupId, categoryId});
        co_return Success<int>{count.isValid() ? count.toInt() : 0};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to count shared incomes: "));
    }
}

const Provider<SharedIncomeRepository> sharedIncomeRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedIncomeRepository> {
        // The repository can be built without a client: the methods that use just the mirror still
        // work, and those that reach remote() return a Failure.
        return std::make_shared<SharedIncomeRepositoryImpl>(ExpenseDatabase::instance(), sharedBackendClientOrNone(ref));
    },
    QStringLiteral("sharedIncomeRepositoryProvider")};

}  // namespace quillet
