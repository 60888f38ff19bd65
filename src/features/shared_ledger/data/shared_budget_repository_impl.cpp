/*
 * Loads, saves and clears a group's budget, with the backend as the authority and local tables as
 * a mirror. A save validates its input, reads the active backend row, upserts the whole new row,
 * then appends a history row and updates the mirror. Reads either answer from the mirror or fetch
 * from the backend and refresh the mirror on the way. Exceptions from the backend or the database
 * become failure results, except after a save has reached the backend, where they are only logged.
 * The helpers expect a group id that is already trimmed and not empty.
 */
#include "features/shared_ledger/data/shared_budget_repository_impl.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/shared_ledger/data/shared_history_values.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

const QString kSharedBudgetsRemote = QStringLiteral("sync_shared_budgets");
const QString kSharedBudgetHistoryRemote = QStringLiteral("sync_shared_budget_history");
const QString kSharedBudgetHistoryLocal = QStringLiteral("shared_budget_history");
// SharedBudget::fromMap sees only these columns of a backend row, so a setting left out here would
// be lost on each refresh and then written to the mirror that way.
const QString kSharedBudgetColumns = QStringLiteral(
    "group_id, monthly_budget, income, fixed_expenses, start_day, use_last_day_of_month, daily_seed_amount, "
    "rollover_enabled, included_category_ids, deleted_at, created_at, updated_at");
// These columns feed both the mirror row and budgetFromHistory. One dropped from the list would
// not fail but fall back to its default, for example a start day of 1.
const QString kSharedBudgetHistoryColumns = QStringLiteral(
    "cloud_id, group_id, budget, start_day, use_last_day_of_month, daily_seed_amount, rollover_enabled, "
    "included_category_ids, deleted_at, created_at, updated_at");
constexpr char16_t kSharedBudgetLogTag[] = u"SharedBudget";

// An absent value becomes a null variant, stored as SQL NULL, so "not set" stays distinct from 0
// or an empty text.
QVariant optionalVariant(const std::optional<qint64>& value) { return value ? QVariant(*value) : QVariant(); }
QVariant optionalVariant(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }
// The backend counterpart of optionalVariant: an absent value becomes JSON null and the key stays
// in the row, so an upsert overwrites an old value instead of leaving it.
Json optionalJson(const std::optional<qint64>& value) { return value ? Json(*value) : Json(); }
Json optionalJson(const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); }

Failure groupIdRequired() { return Failure(QStringLiteral("Shared group id is required")); }

// A save's budget before its total: the active row's income and fixed
// expenses kept, the new cycle settings, an empty category set as none.
SharedBudget savedSettings(const SharedBudget& active, int startDay, bool useLastDayOfMonth,
                           std::optional<QSet<QString>> includedCategoryIds) {
    SharedBudget budget = SharedBudget::empty(active.groupId);
    budget.income = active.income;
    budget.fixedExpenses = active.fixedExpenses;
    budget.startDay = startDay;
    budget.useLastDayOfMonth = useLastDayOfMonth;
    if (includedCategoryIds && !includedCategoryIds->isEmpty()) budget.includedCategoryIds = std::move(includedCategoryIds);
    return budget;
}

}  // namespace

SharedBudgetRepositoryImpl::SharedBudgetRepositoryImpl(ExpenseDatabase& database, std::shared_ptr<BackendClient> client)
    : _database(database), _client(std::move(client)) {}

// A missing client shows up only when it is needed, so local reads work without one. The methods
// that reach this run it under a try block, which turns the throw into a failure result or a
// logged warning.
BackendClient& SharedBudgetRepositoryImpl::client() const {
    if (!_client) throw Error(QStringLiteral("Backend client is not ready"));
    return *_client;
}

// Rows marked deleted are filtered out in the query, so callers see a deleted budget and one that
// never existed alike, as an empty optional.
QCoro::Task<std::optional<Json>> SharedBudgetRepositoryImpl::loadRemoteBudget(QString groupId) {
    TableQuery query = client().from(kSharedBudgetsRemote);
    query.select(kSharedBudgetColumns).eq(QStringLiteral("group_id"), toStd(groupId)).is(QStringLiteral("deleted_at"), IsValue::null);
    co_return co_await query.maybeSingle();
}

// Yields at most one row, the newest live one created at or before upTo. The descending order has
// to go with the limit of 1, which would otherwise keep an arbitrary or the oldest row.
QCoro::Task<std::vector<Json>> SharedBudgetRepositoryImpl::loadRemoteHistories(QString groupId, QDateTime upTo) {
    OrderOptions newestFirst;
    newestFirst.ascending = false;
    TableQuery query = client().from(kSharedBudgetHistoryRemote);
    query.select(kSharedBudgetHistoryColumns)
        .eq(QStringLiteral("group_id"), toStd(groupId))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .lte(QStringLiteral("created_at"), toStd(Instant::fromDateTime(upTo).toUtc().toIso8601()))
        .order(QStringLiteral("created_at"), newestFirst)
        .limit(1);
    co_return co_await query.rows();
}

std::optional<Json> SharedBudgetRepositoryImpl::latestHistory(const std::vector<Json>& rows) {
    std::optional<Json> latest;
    // Only a placeholder: the first live row is taken through the !latest test, so a row whose
    // time is the epoch or earlier can still win when it stands alone.
    Instant latestAt = Instant::fromMillisecondsSinceEpoch(0);
    for (const Json& row : rows) {
        // A deleted row never counts, even when it is the newest, so callers may pass rows they
        // have not filtered.
        if (!row.value("deleted_at", Json()).is_null()) continue;
        const Instant at = shared_history::timeOf(row.value("created_at", Json()));
        if (!latest || at > latestAt) {  // equal times keep the first seen
            latest = row;
            latestAt = at;
        }
    }
    return latest;
}

// Missing values fall back to a budget of 0, start day 1 and both flags off, while a missing daily
// seed stays unset. History rows hold no income or fixed expenses, so those keep what
// SharedBudget::empty gives and must not be taken for the group's real figures.
SharedBudget SharedBudgetRepositoryImpl::budgetFromHistory(const QString& groupId, const Json& row) {
    SharedBudget budget = SharedBudget::empty(groupId);
    budget.monthlyBudget = shared_history::truncated(row.value("budget", Json())).value_or(0);
    budget.startDay = int(shared_history::truncated(row.value("start_day", Json())).value_or(1));
    budget.useLastDayOfMonth = shared_history::truncated(row.value("use_last_day_of_month", Json())).value_or(0) == 1;
    budget.dailySeedAmount = shared_history::truncated(row.value("daily_seed_amount", Json()));
    budget.rolloverEnabled = SharedBudget::readFlag(row.value("rollover_enabled", Json()));
    budget.includedCategoryIds = SharedBudget::decodeIncludedCategoryIds(row.value("included_category_ids", Json()));
    return budget;
}

// A soft delete: the row stays, but getBudget's local query no longer finds it. The condition on
// deleted_at keeps the first deletion time when this runs again, and is_dirty = 0 marks the change
// as not needing an upload.
void SharedBudgetRepositoryImpl::markLocalBudgetDeleted(Database& db, const QString& groupId) const {
    const QString now = nowInstant().toIso8601();
    db.execute(QStringLiteral("UPDATE shared_budgets SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                              "source_device = 'desktop' WHERE group_id = ? AND deleted_at IS NULL"),
               {now, now, groupId});
}

// Insert first (keeping the first creation time and the row id), then the
// values of this write.
void SharedBudgetRepositoryImpl::upsertLocalBudget(Database& db, const SharedBudget& budget) const {
    const QString now = nowInstant().toIso8601();
    // Every column is set on every write, including the nulls. A null deleted_at brings back a row
    // that markLocalBudgetDeleted had hidden, and the null total and period dates keep the row a
    // plain monthly one.
    Row values{{QStringLiteral("group_id"), budget.groupId},
               {QStringLiteral("monthly_budget"), budget.monthlyBudget},
               {QStringLiteral("income"), budget.income},
               {QStringLiteral("fixed_expenses"), budget.fixedExpenses},
               {QStringLiteral("start_day"), budget.startDay},
               {QStringLiteral("use_last_day_of_month"), budget.useLastDayOfMonth ? 1 : 0},
               {QStringLiteral("daily_seed_amount"), optionalVariant(budget.dailySeedAmount)},
               {QStringLiteral("rollover_enabled"), budget.rolloverEnabled ? 1 : 0},
               {QStringLiteral("included_category_ids"),
                optionalVariant(SharedBudget::encodeIncludedCategoryIds(budget.includedCategoryIds))},
               {QStringLiteral("budget_type"), QStringLiteral("monthly")},
               {QStringLiteral("total_budget"), QVariant()},
               {QStringLiteral("period_start_date"), QVariant()},
               {QStringLiteral("period_end_date"), QVariant()},
               {QStringLiteral("cloud_id"), budget.groupId},
               {QStringLiteral("is_dirty"), 0},
               {QStringLiteral("deleted_at"), QVariant()},
               {QStringLiteral("source_device"), QStringLiteral("desktop")},
               {QStringLiteral("updated_at"), now}};
    // For a new group the insert stores the row and the update repeats the same values. For a
    // known group the insert is ignored and only the update takes effect. created_at is added to
    // the insert alone, so the update cannot move it.
    db.transaction([&] {
        Row inserted = values;
        inserted.set(QStringLiteral("created_at"), now);
        db.insert(QStringLiteral("shared_budgets"), inserted, Database::ConflictAction::Ignore);
        db.update(QStringLiteral("shared_budgets"), values, QStringLiteral("group_id = ?"), {budget.groupId});
    });
}

// Through the guard: the mirror's cloud id is unique across groups, and a
// replace must not take another group's row.
void SharedBudgetRepositoryImpl::upsertLocalHistory(Database& db, const Json& row) const {
    const Json useLastDay = row.value("use_last_day_of_month", Json());
    // Values are brought into the mirror's own form: a missing budget becomes 0, a missing start
    // day 1, flags become 0 or 1, and category ids are decoded and encoded again so that they are
    // stored the way this app writes them.
    Row mirror{
        {QStringLiteral("group_id"), jsonString(row.value("group_id", Json()))},
        {QStringLiteral("budget"), shared_history::truncated(row.value("budget", Json())).value_or(0)},
        {QStringLiteral("start_day"), shared_history::truncated(row.value("start_day", Json())).value_or(1)},
        {QStringLiteral("use_last_day_of_month"), shared_history::truncated(useLastDay).value_or(0) == 1 ? 1 : 0},
        {QStringLiteral("daily_seed_amount"), optionalVariant(shared_history::truncated(row.value("daily_seed_amount", Json())))},
        {QStringLiteral("rollover_enabled"), SharedBudget::readFlag(row.value("rollover_enabled", Json())) ? 1 : 0},
        {QStringLiteral("included_category_ids"),
         optionalVariant(SharedBudget::encodeIncludedCategoryIds(
             SharedBudget::decodeIncludedCategoryIds(row.value("included_category_ids", Json()))))},
        {QStringLiteral("budget_type"), QStringLiteral("monthly")}};
    shared_history::appendBookkeeping(mirror, row);
    SharedMirrorGuard::replaceRow(db, kSharedBudgetHistoryLocal, mirror);
}

// Retires mirror rows that the backend no longer confirms for a date. With date 10 March and the
// newest backend row from 3 March, clean local rows from 1, 3, 7 and 12 March lose only the one
// from the 7th: the first two are not newer than the backend's, and the last lies after the day.
// With no backend row at all, those from the 1st, 3rd and 7th are hidden.
void SharedBudgetRepositoryImpl::hideLocalHistoriesNewerThanRemoteSnapshot(Database& db, const QDate& date,
                                                                            const QString& groupId,
                                                                            const std::vector<Json>& rows) const {
    const std::optional<Json> latest = latestHistory(rows);
    QVariant latestAt;
    if (latest) {
        latestAt = shared_history::timeText(latest->value("created_at", Json()));
        if (!latestAt.isValid()) return;  // no time to compare with
    }
    const QString stamp = nowInstant().toIso8601();
    // Rows with is_dirty set are spared, since they hold changes the backend may not have yet.
    QStringList conditions{QStringLiteral("group_id = ?"), QStringLiteral("created_at <= ?"),
                           QStringLiteral("deleted_at IS NULL"), QStringLiteral("is_dirty = 0")};
    // The order must match the placeholders: two stamps for the SET part, then the group and the
    // end of the day for the conditions. The optional lower bound is appended last to both lists.
    QVariantList values{stamp, stamp, groupId, shared_history::endOfDay(date).toLocal().toIso8601()};
    if (latest) {
        conditions << QStringLiteral("created_at > ?");
        values << latestAt;
    }
    db.execute(QStringLiteral("UPDATE shared_budget_history SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                              "source_device = 'desktop' WHERE ") +
                   conditions.join(QStringLiteral(" AND ")),
               values);
}

// By default a live mirror row answers at once, without asking the backend, so it may be out of
// date. The backend is queried when refreshRemote is set or the mirror has no live row. A group
// without a budget gives a successful empty budget, not a failure.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::getBudget(QString groupId, bool refreshRemote) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        if (!refreshRemote) {
            const std::optional<Row> local = db->queryFirst(
                QStringLiteral("SELECT * FROM shared_budgets WHERE group_id = ? AND deleted_at IS NULL LIMIT 1"), {group});
            if (local) co_return Success<SharedBudget>{SharedBudget::fromMap(*local)};
        }
        const std::optional<Json> remote = co_await loadRemoteBudget(group);
        if (!remote) {
            // Needed only on a refresh: otherwise the local query above has just found no live row
            // to retire.
            if (refreshRemote) markLocalBudgetDeleted(*db, group);
            co_return Success<SharedBudget>{SharedBudget::empty(group)};
        }
        SharedBudget budget = SharedBudget::fromMap(*remote);
        upsertLocalBudget(*db, budget);
        co_return Success<SharedBudget>{std::move(budget)};
    } catch (...) {
        // Whatever was thrown above ends here, including the throw from client() when there is no
        // backend client. The mirror is not used as a fallback for a failed refresh.
        co_return failureFromCurrent(QStringLiteral("Failed to load shared budget: "));
    }
}

// Always asks the backend; the mirror is updated but not read for the answer. The date counts as a
// whole, so a change made late that day is included. An empty optional means that no settings
// existed by then.
QCoro::Task<Result<std::optional<SharedBudget>>> SharedBudgetRepositoryImpl::getBudgetAtDate(QString groupId, QDate date) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    try {
        // The rows are fetched before the transaction opens, so no transaction stays open during a
        // network wait.
        const std::vector<Json> rows = co_await loadRemoteHistories(group, shared_history::endOfDay(date).toDateTime());
        const std::shared_ptr<Database> db = co_await _database.database();
        // Both mirror changes commit together or not at all. The row just stored survives the
        // hiding step, which only takes rows strictly later than it.
        db->transaction([&] {
            for (const Json& row : rows) upsertLocalHistory(*db, row);
            hideLocalHistoriesNewerThanRemoteSnapshot(*db, date, group, rows);
        });
        const std::optional<Json> latest = latestHistory(rows);
        if (!latest) co_return Success<std::optional<SharedBudget>>{std::nullopt};
        co_return Success<std::optional<SharedBudget>>{budgetFromHistory(group, *latest)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared budget history: "));
    }
}

// Reads from the backend alone and leaves the mirror untouched. Only the cycle settings and their
// times are selected, so the records say nothing about amounts.
QCoro::Task<Result<QList<SharedBudgetSettingsRecord>>> SharedBudgetRepositoryImpl::getBudgetSettingsHistoryAsc(
    QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    try {
        TableQuery query = client().from(kSharedBudgetHistoryRemote);
        query.select(QStringLiteral("start_day, use_last_day_of_month, created_at"))
            .eq(QStringLiteral("group_id"), toStd(group))
            .is(QStringLiteral("deleted_at"), IsValue::null)
            .order(QStringLiteral("created_at"));
        const std::vector<Json> rows = co_await query.rows();
        QList<SharedBudgetSettingsRecord> records;
        for (const Json& row : rows) {
            const Json createdAt = row.value("created_at", Json());
            // A record without a usable time cannot be placed in the sequence, so it is skipped
            // and the rest still load. latestHistory is more lenient and keeps such rows.
            if (!createdAt.is_string()) continue;
            const std::optional<Instant> at = Instant::parse(jsonString(createdAt));
            if (!at) continue;
            SharedBudgetSettingsRecord record;
            // Converted to local time, because start days are calendar days for the user; a change
            // stored late in the evening in UTC may already belong to the next local day.
            record.createdAt = at->toLocal().toDateTime();
            record.startDay = int(shared_history::truncated(row.value("start_day", Json())).value_or(1));
            record.useLastDayOfMonth = shared_history::truncated(row.value("use_last_day_of_month", Json())).value_or(0) == 1;
            records << record;
        }
        co_return Success<QList<SharedBudgetSettingsRecord>>{std::move(records)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared budget settings history: "));
    }
}

// Saves start from the backend row and not from the mirror, because income and fixed expenses are
// copied from it into the new row. Stale local values would otherwise overwrite newer ones on the
// backend.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::activeRemoteBudgetForSave(QString groupId) {
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        const std::optional<Json> remote = co_await loadRemoteBudget(groupId);
        if (!remote) {
            // The mirror is retired too, so that the next local read does not return a budget the
            // backend no longer has.
            markLocalBudgetDeleted(*db, groupId);
            co_return Failure(QStringLiteral("Shared budget not found"));
        }
        SharedBudget budget = SharedBudget::fromMap(*remote);
        upsertLocalBudget(*db, budget);
        co_return Success<SharedBudget>{std::move(budget)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared budget: "));
    }
}

// The columns of every save and clear (a clear sends no total); the daily fields and the category set
// come from the budget, income and fixed expenses were kept by the caller.
QCoro::Task<void> SharedBudgetRepositoryImpl::upsertRemoteBudget(SharedBudget budget, bool clearing) {
    // Outside the daily modes the seed is sent as null and rollover as 0, whatever the budget
    // object still holds, so switching to a monthly budget clears the daily settings on the
    // backend.
    const bool daily = budget.mode() != BudgetMode::monthly;
    Json row = Json::object();
    row["group_id"] = toStd(budget.groupId);
    // A clear sends null, which sets "no budget" apart from a saved budget of 0. saveMonthlyBudget
    // accepts 0, so both can occur.
    row["monthly_budget"] = clearing ? Json() : Json(budget.monthlyBudget);
    row["income"] = budget.income;
    row["fixed_expenses"] = budget.fixedExpenses;
    row["start_day"] = budget.startDay;
    row["use_last_day_of_month"] = budget.useLastDayOfMonth ? 1 : 0;
    row["daily_seed_amount"] = daily ? optionalJson(budget.dailySeedAmount) : Json();
    row["rollover_enabled"] = daily && budget.rolloverEnabled ? 1 : 0;
    row["included_category_ids"] = optionalJson(SharedBudget::encodeIncludedCategoryIds(budget.includedCategoryIds));
    row["budget_type"] = "monthly";
    row["total_budget"] = nullptr;
    row["period_start_date"] = nullptr;
    row["period_end_date"] = nullptr;
    row["source_device"] = "desktop";
    UpsertOptions options;
    // There is one row per group: a conflict on the group id updates that row instead of adding
    // another.
    options.onConflict = {QStringLiteral("group_id")};
    co_await client().from(kSharedBudgetsRemote).upsert(row, options).execute();
}

// Appends a snapshot of the settings, backend first and mirror second. If the upsert throws,
// nothing is mirrored. Exceptions are left to the caller: afterRemoteCommit logs them, clearBudget
// reports them as a failure.
QCoro::Task<void> SharedBudgetRepositoryImpl::saveHistory(SharedBudget budget) {
    const std::string at = toStd(nowInstant(true).toIso8601());
    Json row = Json::object();
    // A fresh id on each call means each save adds a row, and the conflict rule below does not
    // merge two saves.
    row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    row["group_id"] = toStd(budget.groupId);
    // Stays a number even for a clear, where the budget row itself gets null. clearBudget relies
    // on this 0 to recognise the marker later.
    row["budget"] = budget.monthlyBudget;
    row["start_day"] = budget.startDay;
    row["use_last_day_of_month"] = budget.useLastDayOfMonth ? 1 : 0;
    row["daily_seed_amount"] = optionalJson(budget.dailySeedAmount);
    row["rollover_enabled"] = budget.rolloverEnabled ? 1 : 0;
    row["included_category_ids"] = optionalJson(SharedBudget::encodeIncludedCategoryIds(budget.includedCategoryIds));
    row["budget_type"] = "monthly";
    row["source_device"] = "desktop";
    row["created_at"] = at;
    row["updated_at"] = at;
    row["deleted_at"] = nullptr;
    UpsertOptions options;
    options.onConflict = {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    co_await client().from(kSharedBudgetHistoryRemote).upsert(row, options).execute();
    const std::shared_ptr<Database> db = co_await _database.database();
    // The very row that was sent is mirrored, so id and times agree on both sides and a later
    // fetch matches this row instead of adding a second one.
    upsertLocalHistory(*db, row);
}

// The backend took the write: the history and the mirror follow, and their
// failures are repaired by the next refresh.
QCoro::Task<void> SharedBudgetRepositoryImpl::afterRemoteCommit(SharedBudget budget) {
    // The two steps have separate try blocks so that a failed history write does not keep the
    // mirror from being updated. No exception from either step gets out, since the save itself has
    // already succeeded.
    try {
        co_await saveHistory(budget);
    } catch (...) {
        log::warning(kSharedBudgetLogTag, QStringLiteral("history after commit failed: ") +
                                              describeException(std::current_exception()));
    }
    try {
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocalBudget(*db, budget);
    } catch (...) {
        log::warning(kSharedBudgetLogTag, QStringLiteral("local mirror after commit failed: ") +
                                              describeException(std::current_exception()));
    }
}

// The backend upsert alone decides the outcome. If it throws, neither history nor mirror is
// touched and the failure carries the exception; once it succeeds, the result is a success even if
// a later step fails.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::writeBudget(SharedBudget budget, QString failureAction) {
    try {
        co_await upsertRemoteBudget(budget);
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(failureAction, std::current_exception()), std::current_exception());
    }
    co_await afterRemoteCommit(budget);
    co_return Success<SharedBudget>{std::move(budget)};
}

// Input is checked before any request goes out. A budget of 0 is allowed, a negative one is not.
// Daily seed and rollover are not carried over from the active row, so saving a monthly budget
// ends a daily one.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::saveMonthlyBudget(
    QString groupId, qint64 monthlyBudget, int startDay, bool useLastDayOfMonth,
    std::optional<QSet<QString>> includedCategoryIds) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    if (monthlyBudget < 0) co_return Failure(QStringLiteral("Shared budget must not be negative"));
    if (startDay < 1 || startDay > 31) co_return Failure(QStringLiteral("Shared budget start day must be between 1 and 31"));
    const Result<SharedBudget> active = co_await activeRemoteBudgetForSave(group);
    if (active.isFailure()) co_return Failure(active.message());
    SharedBudget budget = savedSettings(active.value(), startDay, useLastDayOfMonth, std::move(includedCategoryIds));
    budget.monthlyBudget = monthlyBudget;
    co_return co_await writeBudget(std::move(budget), QStringLiteral("Failed to save shared budget"));
}

// Stores a daily amount together with the total it makes for the current cycle. A seed of 10000 in
// a cycle of 30 days is saved as a monthly budget of 300000.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::saveDailyBudget(
    QString groupId, qint64 dailySeedAmount, bool cumulative, int startDay, bool useLastDayOfMonth,
    std::optional<QSet<QString>> includedCategoryIds) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    if (dailySeedAmount < 1) co_return Failure(QStringLiteral("Shared daily budget seed must be positive"));
    if (startDay < 1 || startDay > 31) co_return Failure(QStringLiteral("Shared budget start day must be between 1 and 31"));
    const Result<SharedBudget> active = co_await activeRemoteBudgetForSave(group);
    if (active.isFailure()) co_return Failure(active.message());
    // The length comes from the cycle that holds the present moment under the new start day, not
    // the one in the active row, so changing the start day can change the total.
    const int days = BudgetCycleService::cycleContaining(nowInstant().toDateTime(), startDay, useLastDayOfMonth).totalDays();
    SharedBudget budget = savedSettings(active.value(), startDay, useLastDayOfMonth, std::move(includedCategoryIds));
    // The product is computed in 64 bits, because dailySeedAmount is a qint64.
    budget.monthlyBudget = dailySeedAmount * days;
    budget.dailySeedAmount = dailySeedAmount;
    budget.rolloverEnabled = cumulative;
    co_return co_await writeBudget(std::move(budget), QStringLiteral("Failed to save shared budget"));
}

// Removes the amount but keeps the row with its income, fixed expenses, cycle and categories.
// Unlike a save, it reports a failure if the history or mirror step fails, even though the backend
// row may already be cleared. Calling it again is harmless and can add the missing history marker.
QCoro::Task<Result<SharedBudget>> SharedBudgetRepositoryImpl::clearBudget(QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return groupIdRequired();
    const Result<SharedBudget> active = co_await activeRemoteBudgetForSave(group);
    if (active.isFailure()) co_return Failure(active.message());
    if (active.value().monthlyBudget > 0) {
        SharedBudget cleared = active.value();
        // Affects only the returned value: none of the writes below uses the id.
        cleared.id.reset();
        cleared.monthlyBudget = 0;
        cleared.dailySeedAmount.reset();
        cleared.rolloverEnabled = false;
        try {
            // The flag makes the backend total null, while the history row and the mirror store 0.
            co_await upsertRemoteBudget(cleared, true);
            co_await saveHistory(cleared);  // its budget of 0 marks the clear
            const std::shared_ptr<Database> db = co_await _database.database();
            upsertLocalBudget(*db, cleared);
        } catch (...) {
            co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to clear shared budget"),
                                                              std::current_exception()),
                              std::current_exception());
        }
        co_return Success<SharedBudget>{std::move(cleared)};
    }
    // Already cleared: an earlier clear may have lost its marker.
    try {
        const std::optional<Json> latest = latestHistory(co_await loadRemoteHistories(group, nowInstant().toDateTime()));
        // If the newest history row still says 500000 while the active total is 0, the marker is
        // missing and is written now. If it says 0, or there is no history, nothing is added, so
        // repeated clears do not pile up rows.
        if (latest && shared_history::truncated(latest->value("budget", Json())).value_or(0) > 0) co_await saveHistory(active.value());
    } catch (...) {
        log::warning(kSharedBudgetLogTag, QStringLiteral("clear marker backfill skipped: ") +
                                              describeException(std::current_exception()));
    }
    // The backfill does not affect the result: the already cleared budget is returned even when it
    // failed.
    co_return active;
}

}  // namespace quillet
