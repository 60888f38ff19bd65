/*
 * Keeps a group's custom budgets and their history on the backend and mirrors them in the local
 * database. Reads load the live backend rows, copy them into the mirror, hide mirror rows the
 * backend no longer lists, and answer from the mirror. Writes go to the backend first, so a
 * rejected write leaves the matching mirror row untouched. A changed amount, category set or
 * rollover adds a dated history row, while a changed schedule retires the old history and starts a
 * new one. The status loader joins budgets, histories and spending, and providers expose the
 * results per group.
 */
#include "features/shared_ledger/data/shared_custom_budget_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/budget/domain/custom_budget_period_service.h"
#include "features/shared_ledger/data/shared_backend_client.h"
#include "features/shared_ledger/data/shared_remote_soft_delete.h"
#include "features/shared_ledger/domain/shared_custom_budget_status.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

const QString kCustomBudgetsRemote = QStringLiteral("sync_shared_custom_budgets");
const QString kCustomBudgetHistoryRemote = QStringLiteral("sync_shared_custom_budget_history");
// The SQL texts further down spell out the two local table names again, so a rename has to change
// those as well.
const QString kCustomBudgetsLocal = QStringLiteral("shared_custom_budgets");
const QString kCustomBudgetHistoryLocal = QStringLiteral("shared_custom_budget_history");
const QString kCustomBudgetGroupRequired = QStringLiteral("Shared group id is required");
const QString kCustomBudgetIdRequired = QStringLiteral("Shared custom budget id is required");
const QString kCustomBudgetNotFound = QStringLiteral("Shared custom budget not found");
const QString kCustomBudgetLogTag = QStringLiteral("SharedCustomBudget");
// The mapper reads columns by name through `fieldOf`, so a column dropped from this list doesn't
// fail there: it arrives as null and takes the mapper's default.
const QString kCustomBudgetRemoteColumns =
    QStringLiteral("cloud_id, group_id, name, emoji, amount, category_ids, period_type, start_date, end_date, "
                   "recur_interval_days, rollover_enabled, deleted_at, created_at, updated_at");
const QString kCustomBudgetHistoryRemoteColumns = QStringLiteral(
    "cloud_id, group_id, custom_budget_cloud_id, amount, category_ids, rollover_enabled, effective_from, deleted_at, created_at");

// `QUuid` puts braces around its text by default; without them the id is the plain 36-character
// form.
QString newCustomBudgetUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString localNowText() { return nowInstant().toIso8601(); }

// Starts from an explicit array, so an empty list becomes `[]` and not null.
Json categoryIdsJson(const QStringList& ids) {
    Json array = Json::array();
    for (const QString& id : ids) array.push_back(toStd(id));
    return array;
}

// The stored text of a JSON value that the mirror keeps as text: a string
// as it stands, anything else (an array, a number) as its JSON text.
QVariant customBudgetTextOf(const Json& value) {
    // An invalid `QVariant` stands for null, which lets the row builders below test `isValid()`
    // and put in a default.
    if (value.is_null()) return {};
    if (value.is_string()) return jsonString(value);
    return QString::fromUtf8(dumpJson(value));
}

// Whole numbers are read directly as 64-bit, so large amounts don't lose digits by passing through
// a double. Fractions are cut toward zero: 12.9 gives 12 and -12.9 gives -12. Anything that isn't
// a number, text such as "12" included, gives an invalid value.
QVariant truncatedAmountOf(const Json& value) {
    if (value.is_number_integer()) return QVariant(value.get<qint64>());
    if (value.is_number()) return QVariant(qint64(std::trunc(value.get<double>())));
    return {};
}

// The number 1 (also as 1.0) and `true` give 1. Everything else gives 0, including null, 2 and the
// text "1".
int customBudgetFlagOf(const Json& value) {
    return (value.is_number() && value.get<double>() == 1.0) || (value.is_boolean() && value.get<bool>()) ? 1 : 0;
}

// A missing column, a stored null and a row that isn't an object all read as null, so callers have
// one absent case to handle.
Json fieldOf(const Json& row, const char* column) { return row.is_object() ? row.value(column, Json()) : Json(); }

// The mirror row copied from a backend budget row.
Row localBudgetRowOfRemote(const Json& remote, const QString& groupId, const QString& now) {
    // Absent values get defaults here: amount 0, category ids `[]`, period type `monthly`,
    // creation time `now`. An absent interval or end date stays null, because null means the
    // budget has none. `updated_at` is the time of this copy, not the backend's own value, and
    // `is_dirty` is 0 because the row matches what the backend holds.
    const QVariant amount = truncatedAmountOf(fieldOf(remote, "amount"));
    const QVariant categories = customBudgetTextOf(fieldOf(remote, "category_ids"));
    const QVariant periodType = customBudgetTextOf(fieldOf(remote, "period_type"));
    const Json source = fieldOf(remote, "source_device");
    const QVariant createdAt = customBudgetTextOf(fieldOf(remote, "created_at"));
    const QVariant interval = truncatedAmountOf(fieldOf(remote, "recur_interval_days"));
    return Row{{QStringLiteral("group_id"), groupId},
               {QStringLiteral("cloud_id"), jsonString(fieldOf(remote, "cloud_id"))},
               {QStringLiteral("name"), customBudgetTextOf(fieldOf(remote, "name"))},
               {QStringLiteral("emoji"), customBudgetTextOf(fieldOf(remote, "emoji"))},
               {QStringLiteral("amount"), amount.isValid() ? amount : QVariant(qint64(0))},
               {QStringLiteral("category_ids"), categories.isValid() ? categories : QVariant(QStringLiteral("[]"))},
               {QStringLiteral("period_type"), periodType.isValid() ? periodType : QVariant(QStringLiteral("monthly"))},
               {QStringLiteral("start_date"), customBudgetTextOf(fieldOf(remote, "start_date"))},
               {QStringLiteral("end_date"), customBudgetTextOf(fieldOf(remote, "end_date"))},
               {QStringLiteral("recur_interval_days"), interval},
               {QStringLiteral("rollover_enabled"), customBudgetFlagOf(fieldOf(remote, "rollover_enabled"))},
               {QStringLiteral("is_dirty"), 0},
               {QStringLiteral("deleted_at"), customBudgetTextOf(fieldOf(remote, "deleted_at"))},
               {QStringLiteral("source_device"), source.is_string() ? jsonString(source) : QStringLiteral("mobile")},
               {QStringLiteral("created_at"), createdAt.isValid() ? createdAt : QVariant(now)},
               {QStringLiteral("updated_at"), now}};
}

// The budget id comes from the caller and not from the backend row. `appendHistory` also passes in
// the row it has just sent, which has no `created_at`, so that entry is stamped with `now`.
Row localHistoryRowOfRemote(const Json& remote, const QString& customBudgetId, const QString& groupId, const QString& now) {
    const QVariant amount = truncatedAmountOf(fieldOf(remote, "amount"));
    const QVariant categories = customBudgetTextOf(fieldOf(remote, "category_ids"));
    const Json source = fieldOf(remote, "source_device");
    const QVariant createdAt = customBudgetTextOf(fieldOf(remote, "created_at"));
    return Row{{QStringLiteral("group_id"), groupId},
               {QStringLiteral("cloud_id"), jsonString(fieldOf(remote, "cloud_id"))},
               {QStringLiteral("custom_budget_cloud_id"), customBudgetId},
               {QStringLiteral("amount"), amount.isValid() ? amount : QVariant(qint64(0))},
               {QStringLiteral("category_ids"), categories.isValid() ? categories : QVariant(QStringLiteral("[]"))},
               {QStringLiteral("rollover_enabled"), customBudgetFlagOf(fieldOf(remote, "rollover_enabled"))},
               {QStringLiteral("effective_from"), customBudgetTextOf(fieldOf(remote, "effective_from"))},
               {QStringLiteral("is_dirty"), 0},
               {QStringLiteral("deleted_at"), customBudgetTextOf(fieldOf(remote, "deleted_at"))},
               {QStringLiteral("source_device"), source.is_string() ? jsonString(source) : QStringLiteral("mobile")},
               {QStringLiteral("created_at"), createdAt.isValid() ? createdAt : QVariant(now)},
               {QStringLiteral("updated_at"), now}};
}

// Shared budgets carry no creation or update time.
CustomBudgetEntity budgetFromRow(Row row) {
    // The entity's `id` is the row's `cloud_id`. Later writes send it back as `cloud_id`, which is
    // how an edit finds the same budget again. `row` is a by-value copy, so these changes stay
    // local.
    row.set(QStringLiteral("id"), row.value(QStringLiteral("cloud_id")));
    row.remove(QStringLiteral("created_at"));
    row.remove(QStringLiteral("updated_at"));
    return CustomBudgetEntity::fromMap(row);
}

// Renames the mirror's link column to the key `fromMap` is given for the owning budget.
CustomBudgetHistoryEntity historyFromRow(Row row) {
    row.set(QStringLiteral("custom_budget_id"), row.value(QStringLiteral("custom_budget_cloud_id")));
    row.remove(QStringLiteral("created_at"));
    return CustomBudgetHistoryEntity::fromMap(row);
}

// Insert-ignore, then the same values by key, so that every column but a
// kept creation time follows `row`.
void writeLocalBudgetRow(Database& database, Row row, bool keepCreatedAt) {
    // The insert needs the complete row, so it runs before the key columns are removed. If the
    // budget is already in the mirror the insert does nothing, and the update below brings the
    // stored row up to date.
    database.insert(kCustomBudgetsLocal, row, Database::ConflictAction::Ignore);
    const QVariant groupId = row.value(QStringLiteral("group_id"));
    const QVariant cloudId = row.value(QStringLiteral("cloud_id"));
    row.remove(QStringLiteral("group_id"));
    row.remove(QStringLiteral("cloud_id"));
    // A refresh passes false, so the backend's creation time replaces the stored one. A local edit
    // passes true: its `created_at` is merely the current time, and writing that over the old
    // value would move the budget to the end of the list, which is sorted by creation time.
    if (keepCreatedAt) row.remove(QStringLiteral("created_at"));
    database.update(kCustomBudgetsLocal, row, QStringLiteral("group_id = ? AND cloud_id = ?"), {groupId, cloudId});
}

// Hides the live rows matching `where` whose cloud id is not in `kept`.
void hideVanishedCustomBudgetRows(Database& database, const QString& table, const QString& where, const QVariantList& values,
                                  const QSet<QString>& kept, const QString& stamp) {
    // `table` and `where` become part of the SQL text, so they must be constants from the code;
    // outside values belong in `values`, which are bound. Rows already hidden are left out, so
    // they keep their first deletion time.
    const QList<Row> live =
        database.query(QStringLiteral("SELECT cloud_id FROM ") + table + QStringLiteral(" WHERE ") + where +
                           QStringLiteral(" AND deleted_at IS NULL"),
                       values);
    for (const Row& row : live) {
        const QString cloudId = row.value(QStringLiteral("cloud_id")).toString();
        // An empty `kept` skips nothing, so when the backend lists no rows every live row in the
        // scope is hidden.
        if (kept.contains(cloudId)) continue;
        // The order must follow the placeholders: two stamps for SET, then the values of `where`,
        // then the cloud id. For the budgets table that is now, now, group id, cloud id.
        QVariantList keyed{stamp, stamp};
        keyed.append(values);
        keyed.append(cloudId);
        database.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET deleted_at = ?, updated_at = ? WHERE ") + where +
                             QStringLiteral(" AND cloud_id = ?"),
                         keyed);
    }
}

QSet<QString> cloudIdsOf(const std::vector<Json>& rows) {
    QSet<QString> ids;
    for (const Json& row : rows) ids.insert(jsonString(fieldOf(row, "cloud_id")));
    return ids;
}

// Returns the message of the first broken rule, or nothing if the budget passes. The group id is
// tested as given, so callers trim it first. An empty budget id isn't reported, because creation
// fills one in and `updateBudget` tests for it separately.
std::optional<QString> validationFailure(const CustomBudgetEntity& budget, const QString& groupId) {
    if (groupId.isEmpty()) return kCustomBudgetGroupRequired;
    if (budget.name.trimmed().isEmpty()) return QStringLiteral("Shared custom budget name is required");
    // Zero is accepted; the check stops at negative amounts.
    if (budget.amount < 0) return QStringLiteral("Shared custom budget amount must not be negative");
    if (budget.periodType == CustomBudgetPeriodType::oneOff && !budget.endDate)
        return QStringLiteral("One-off shared custom budget requires an end date");
    // The interval matters for this period type alone. A missing interval or 0 fails, 1 passes.
    if (budget.periodType == CustomBudgetPeriodType::everyNDays && (!budget.recurIntervalDays || *budget.recurIntervalDays < 1))
        return QStringLiteral("Recur interval must be at least 1 day");
    return std::nullopt;
}

// Order doesn't matter: a,b equals b,a. The size comparison makes a,a differ from a, which the
// sets alone would treat as equal.
bool sameCategorySet(const QStringList& a, const QStringList& b) {
    const QSet<QString> left(a.begin(), a.end());
    const QSet<QString> right(b.begin(), b.end());
    return a.size() == b.size() && left == right;
}

// Start dates compare by local calendar day, so 09:00 and 18:00 on one day count as the same
// start. End dates compare as instants. A true result makes `updateBudget` discard the budget's
// history, so a field added here gets that effect too.
bool customBudgetScheduleChanged(const CustomBudgetEntity& before, const CustomBudgetEntity& after) {
    const auto endsDiffer = [&] {
        // With at least one end missing, they differ only if the other is present. The line below
        // therefore dereferences two existing dates.
        if (!before.endDate || !after.endDate) return before.endDate.has_value() != after.endDate.has_value();
        return before.endDate->toMSecsSinceEpoch() != after.endDate->toMSecsSinceEpoch();
    };
    return before.periodType != after.periodType ||
           before.startDate.toLocalTime().date() != after.startDate.toLocalTime().date() || endsDiffer() ||
           before.recurIntervalDays != after.recurIntervalDays;
}

// Covers the values that a history row records. Name and emoji aren't among them, so changing
// those alone adds no history.
bool customBudgetValuesChanged(const CustomBudgetEntity& before, const CustomBudgetEntity& after) {
    return before.amount != after.amount || !sameCategorySet(before.categoryIds, after.categoryIds) ||
           before.rolloverEnabled != after.rolloverEnabled;
}

// Call this only from inside a catch block, since `std::current_exception()` is empty elsewhere.
// The same exception shapes the message and travels with the failure.
Failure customBudgetWriteFailure(const QString& action) {
    return Failure(sharedLedgerWriteFailureMessage(action, std::current_exception()), std::current_exception());
}

}  // namespace

// The database is held by reference and must outlive the repository. An empty client is accepted
// here and becomes an error when `remote()` is first called.
SharedCustomBudgetRepository::SharedCustomBudgetRepository(ExpenseDatabase& database, std::shared_ptr<BackendClient> client)
    : _database(database), _client(std::move(client)) {}

// Uses the local calendar day, so the result depends on the device's time zone: 23:30 UTC on 4
// March gives "2024-03-05" at UTC+2 in 2024. The zero-padded form also sorts correctly as text,
// which the ordering by `effective_from` relies on.
QString SharedCustomBudgetRepository::dateString(const QDateTime& value) {
    const QDate day = value.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

BackendClient& SharedCustomBudgetRepository::remote() const {
    // The public methods call this inside their try blocks, directly or through helpers, so a
    // missing connection reaches their callers as a failed result.
    if (!_client) throw Error(QStringLiteral("No backend connection"));
    return *_client;
}

// The group id is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::vector<Json>> SharedCustomBudgetRepository::loadRemoteBudgets(QString groupId) {
    TableQuery query = remote().from(kCustomBudgetsRemote);
    // Deleted rows are filtered out here, and the mirror depends on that: an id missing from the
    // answer is taken as deleted and gets hidden.
    query.select(kCustomBudgetRemoteColumns)
        .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .order(QStringLiteral("created_at"));
    co_return co_await query.rows();
}

// Limited to one budget in one group, the same scope that `replaceLocalHistories` uses when it
// hides rows.
QCoro::Task<std::vector<Json>> SharedCustomBudgetRepository::loadRemoteHistories(QString customBudgetId, QString groupId) {
    TableQuery query = remote().from(kCustomBudgetHistoryRemote);
    query.select(kCustomBudgetHistoryRemoteColumns)
        .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
        .eq(QStringLiteral("custom_budget_cloud_id"), Json(toStd(customBudgetId)))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .order(QStringLiteral("effective_from"));
    co_return co_await query.rows();
}

// `rows` must be the group's complete list of live budgets. With a partial list, the budgets left
// out would be hidden in the mirror.
void SharedCustomBudgetRepository::replaceLocalBudgets(Database& database, const QString& groupId, const std::vector<Json>& rows) {
    const QString now = localNowText();
    // Writing and hiding share one transaction, so the mirror never keeps the new rows without the
    // matching removals. All rows also share one timestamp.
    database.transaction([&] {
        for (const Json& row : rows) writeLocalBudgetRow(database, localBudgetRowOfRemote(row, groupId, now), false);
        hideVanishedCustomBudgetRows(database, kCustomBudgetsLocal, QStringLiteral("group_id = ?"), {groupId}, cloudIdsOf(rows), now);
    });
}

void SharedCustomBudgetRepository::replaceLocalHistories(Database& database, const QString& customBudgetId, const QString& groupId,
                                                         const std::vector<Json>& rows) {
    const QString now = localNowText();
    database.transaction([&] {
        // History rows are replaced whole. Unlike a budget edit, there is no local creation time
        // to preserve, so the insert-then-update route isn't needed.
        for (const Json& row : rows)
            database.insert(kCustomBudgetHistoryLocal, localHistoryRowOfRemote(row, customBudgetId, groupId, now),
                            Database::ConflictAction::Replace);
        // The scope includes the budget id; with the group alone, the histories of the group's
        // other budgets would be hidden as vanished.
        hideVanishedCustomBudgetRows(database, kCustomBudgetHistoryLocal,
                                     QStringLiteral("group_id = ? AND custom_budget_cloud_id = ?"), {groupId, customBudgetId},
                                     cloudIdsOf(rows), now);
    });
}

// The backend load comes first, so if it fails the mirror stays unchanged and the caller gets a
// failure, not the rows stored earlier.
QCoro::Task<Result<QList<CustomBudgetEntity>>> SharedCustomBudgetRepository::getBudgets(QString groupId) {
    groupId = groupId.trimmed();
    if (groupId.isEmpty()) co_return Failure(kCustomBudgetGroupRequired);
    try {
        const std::vector<Json> rows = co_await loadRemoteBudgets(groupId);
        const std::shared_ptr<Database> database = co_await _database.database();
        replaceLocalBudgets(*database, groupId, rows);
        QList<CustomBudgetEntity> budgets;
        // Reading back from the mirror gives the entities the defaults and conversions applied on
        // the way in. The local order repeats the backend's, oldest first.
        for (const Row& row : database->query(QStringLiteral("SELECT * FROM shared_custom_budgets WHERE group_id = ? AND "
                                                             "deleted_at IS NULL ORDER BY created_at ASC"),
                                              {groupId}))
            budgets.append(budgetFromRow(row));
        co_return Success<QList<CustomBudgetEntity>>{std::move(budgets)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared custom budgets: "));
    }
}

// Follows the same path as `getBudgets`, narrowed to one budget: load, replace in the mirror, read
// back.
QCoro::Task<Result<QList<CustomBudgetHistoryEntity>>> SharedCustomBudgetRepository::getHistories(QString customBudgetId,
                                                                                                 QString groupId) {
    customBudgetId = customBudgetId.trimmed();
    groupId = groupId.trimmed();
    if (customBudgetId.isEmpty() || groupId.isEmpty()) co_return Failure(kCustomBudgetIdRequired);
    try {
        const std::vector<Json> rows = co_await loadRemoteHistories(customBudgetId, groupId);
        const std::shared_ptr<Database> database = co_await _database.database();
        replaceLocalHistories(*database, customBudgetId, groupId, rows);
        QList<CustomBudgetHistoryEntity> histories;
        // Two changes can take effect on the same day, for example two edits within one period.
        // `created_at` then decides, so the later edit comes after the earlier one.
        for (const Row& row :
             database->query(QStringLiteral("SELECT * FROM shared_custom_budget_history WHERE group_id = ? AND "
                                            "custom_budget_cloud_id = ? AND deleted_at IS NULL ORDER BY effective_from ASC, "
                                            "created_at ASC"),
                             {groupId, customBudgetId}))
            histories.append(historyFromRow(row));
        co_return Success<QList<CustomBudgetHistoryEntity>>{std::move(histories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared custom budget history: "));
    }
}

namespace {

// `_budgetToRemoteRow`: the columns in the order the backend row lists them.
Json customBudgetRemoteRow(const CustomBudgetEntity& budget, const QString& groupId) {
    // Both the backend write and the mirror write start from this row, which keeps the two copies
    // alike. A new column has to be added here to reach either.
    Json row = Json::object();
    row["group_id"] = toStd(groupId);
    row["cloud_id"] = toStd(budget.id);
    row["name"] = toStd(budget.name.trimmed());
    row["emoji"] = toStd(budget.emoji.value_or(QStringLiteral("savings")));
    row["amount"] = budget.amount;
    row["category_ids"] = categoryIdsJson(budget.categoryIds);
    row["period_type"] = toStd(dbValueOf(budget.periodType));
    row["start_date"] = toStd(SharedCustomBudgetRepository::dateString(budget.startDate));
    // An absent end date or interval is sent as an explicit null and not left out, so removing one
    // in an edit overwrites the earlier value.
    row["end_date"] = budget.endDate ? Json(toStd(SharedCustomBudgetRepository::dateString(*budget.endDate))) : Json();
    row["recur_interval_days"] = budget.recurIntervalDays ? Json(*budget.recurIntervalDays) : Json();
    row["rollover_enabled"] = budget.rolloverEnabled ? 1 : 0;
    row["source_device"] = "desktop";
    return row;
}

}  // namespace

// The reference parameters must stay alive until the task finishes. Callers meet this by awaiting
// it at once with objects from their own coroutine frame.
QCoro::Task<void> SharedCustomBudgetRepository::upsertRemoteBudget(const CustomBudgetEntity& budget, const QString& groupId) {
    TableQuery query = remote().from(kCustomBudgetsRemote);
    // Group id and cloud id together identify a budget, so a repeated write with the same pair
    // updates that row and doesn't add a second one.
    query.upsert(customBudgetRemoteRow(budget, groupId), UpsertOptions{{QStringLiteral("group_id"), QStringLiteral("cloud_id")}});
    co_await query.execute();
}

void SharedCustomBudgetRepository::upsertLocalBudget(Database& database, const CustomBudgetEntity& budget, const QString& groupId) {
    const Json remoteRow = customBudgetRemoteRow(budget, groupId);
    const QString now = localNowText();
    Row row;
    for (auto it = remoteRow.begin(); it != remoteRow.end(); ++it) {
        const QString column = fromStd(it.key());
        // The category array is kept as JSON text. Integers need their own branch because
        // `customBudgetTextOf` would turn 500 into the text "500"; the last branch handles strings
        // and nulls.
        if (column == QLatin1String("category_ids")) row.set(column, QString::fromUtf8(dumpJson(it.value())));
        else if (it.value().is_number_integer()) row.set(column, it.value().get<qint64>());
        else row.set(column, customBudgetTextOf(it.value()));
    }
    row.set(QStringLiteral("is_dirty"), 0);
    // Used only if the budget is new to the mirror, since the call below keeps an existing
    // creation time. The next refresh replaces it with the backend's value.
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    writeLocalBudgetRow(database, std::move(row), true);
}

// Records the budget's values as they apply from the given day. Nothing earlier is altered: a
// change is expressed by adding a later entry.
QCoro::Task<void> SharedCustomBudgetRepository::appendHistory(CustomBudgetEntity budget, QDateTime effectiveFrom, QString groupId) {
    Json row = Json::object();
    // A fresh id per call means the upsert adds a row and doesn't overwrite an earlier entry.
    row["cloud_id"] = toStd(newCustomBudgetUuid());
    row["group_id"] = toStd(groupId);
    row["custom_budget_cloud_id"] = toStd(budget.id);
    row["amount"] = budget.amount;
    row["category_ids"] = categoryIdsJson(budget.categoryIds);
    row["rollover_enabled"] = budget.rolloverEnabled ? 1 : 0;
    row["effective_from"] = toStd(dateString(effectiveFrom));
    row["source_device"] = "desktop";
    row["deleted_at"] = nullptr;
    TableQuery query = remote().from(kCustomBudgetHistoryRemote);
    query.upsert(row, UpsertOptions{{QStringLiteral("group_id"), QStringLiteral("cloud_id")}});
    co_await query.execute();

    // Reached only when the backend has accepted the entry. The row just sent goes through the
    // same mapper as loaded rows, so both kinds have the same shape in the mirror.
    const QString now = localNowText();
    const std::shared_ptr<Database> database = co_await _database.database();
    database->insert(kCustomBudgetHistoryLocal, localHistoryRowOfRemote(row, budget.id, groupId, now),
                     Database::ConflictAction::Replace);
}

// Retires the live history of one budget by marking the rows deleted. The backend and the mirror
// get the same deletion time, because it is taken once before both updates.
QCoro::Task<void> SharedCustomBudgetRepository::softDeleteAllHistories(QString customBudgetId, QString groupId) {
    const QString deletedAt = nowInstant(true).toIso8601();
    Json values = Json::object();
    values["deleted_at"] = toStd(deletedAt);
    values["source_device"] = "desktop";
    TableQuery update = remote().from(kCustomBudgetHistoryRemote);
    // The last filter leaves entries that were deleted earlier with their original deletion time.
    update.update(std::move(values))
        .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
        .eq(QStringLiteral("custom_budget_cloud_id"), Json(toStd(customBudgetId)))
        .is(QStringLiteral("deleted_at"), IsValue::null);
    co_await update.execute();
    const std::shared_ptr<Database> database = co_await _database.database();
    database->execute(QStringLiteral("UPDATE shared_custom_budget_history SET deleted_at = ?, updated_at = ? WHERE group_id = ? AND "
                                     "custom_budget_cloud_id = ? AND deleted_at IS NULL"),
                      {deletedAt, deletedAt, groupId, customBudgetId});
}

QCoro::Task<Result<CustomBudgetEntity>> SharedCustomBudgetRepository::createBudget(CustomBudgetEntity budget, QString groupId) {
    groupId = groupId.trimmed();
    budget.id = budget.id.trimmed();
    if (const std::optional<QString> invalid = validationFailure(budget, groupId)) co_return Failure(*invalid);
    try {
        // A caller's own id is kept. A missing one must be filled in before the first write,
        // because the budget row, the mirror row and the history entry all refer to it.
        if (budget.id.isEmpty()) budget.id = newCustomBudgetUuid();
        co_await upsertRemoteBudget(budget, groupId);
        const std::shared_ptr<Database> database = co_await _database.database();
        upsertLocalBudget(*database, budget, groupId);
        // Each new budget gets a first history entry dated at its start, so later edits have an
        // initial set of values to follow.
        co_await appendHistory(budget, CustomBudgetPeriodService::startOf(budget), groupId);
        co_return Success<CustomBudgetEntity>{std::move(budget)};
    } catch (...) {
        co_return customBudgetWriteFailure(QStringLiteral("Failed to create shared custom budget"));
    }
}

// Compares the edit with what the backend holds now, stores it, and then decides whether the
// history needs a new entry, a restart or nothing. `mode` counts only when values change on a
// recurring budget whose schedule stays the same.
QCoro::Task<Result<CustomBudgetEntity>> SharedCustomBudgetRepository::updateBudget(CustomBudgetEntity budget,
                                                                                   CustomBudgetApplyMode mode, QString groupId) {
    groupId = groupId.trimmed();
    budget.id = budget.id.trimmed();
    if (const std::optional<QString> invalid = validationFailure(budget, groupId)) co_return Failure(*invalid);
    if (budget.id.isEmpty()) co_return Failure(kCustomBudgetIdRequired);
    try {
        // Must be read before the upsert, which overwrites the old values. It comes from the
        // backend and not the mirror, so edits made by other members since the last refresh are
        // part of the comparison.
        std::optional<CustomBudgetEntity> previous;
        for (const Json& row : co_await loadRemoteBudgets(groupId)) {
            if (jsonString(fieldOf(row, "cloud_id")) != budget.id) continue;
            // The time passed in has no effect on the comparison: it fills the creation and update
            // times, and `budgetFromRow` removes both.
            previous = budgetFromRow(localBudgetRowOfRemote(row, groupId, localNowText()));
            break;
        }
        // Without this return, the upsert below would insert a budget that doesn't exist or bring
        // changes to a deleted one.
        if (!previous) co_return Failure(kCustomBudgetNotFound);

        co_await upsertRemoteBudget(budget, groupId);
        std::shared_ptr<Database> database = co_await _database.database();
        upsertLocalBudget(*database, budget, groupId);

        // Old entries are dated by the old schedule's periods, so a new schedule starts over with
        // a single entry from the budget's start. The old rows have to be retired first, since
        // doing it afterwards would also delete the new entry.
        if (customBudgetScheduleChanged(*previous, budget)) {
            co_await softDeleteAllHistories(budget.id, groupId);
            co_await appendHistory(budget, CustomBudgetPeriodService::startOf(budget), groupId);
            co_return Success<CustomBudgetEntity>{std::move(budget)};
        }
        // A new name or emoji is already stored at this point and needs no history entry.
        if (!customBudgetValuesChanged(*previous, budget)) co_return Success<CustomBudgetEntity>{std::move(budget)};

        const QDateTime now = Clock::current().now();
        // The budget's start is the date for one-off budgets, whatever the mode, and the fallback
        // for recurring ones when the period service finds no matching period.
        QDateTime effectiveFrom = CustomBudgetPeriodService::startOf(budget);
        if (budget.periodType != CustomBudgetPeriodType::oneOff) {
            // Suppose today is 15 May and the current period runs from 1 to 31 May. With
            // `nextPeriod` the new values count from 1 June and May keeps the old ones. Otherwise
            // they count from 1 May and so apply to the whole running period.
            if (mode == CustomBudgetApplyMode::nextPeriod) {
                effectiveFrom = CustomBudgetPeriodService::nextPeriodStart(now, budget).value_or(effectiveFrom);
            } else if (const std::optional<CustomBudgetPeriod> current = CustomBudgetPeriodService::periodContaining(now, budget)) {
                effectiveFrom = current->start;
            }
        }
        co_await appendHistory(budget, effectiveFrom, groupId);
        co_return Success<CustomBudgetEntity>{std::move(budget)};
    } catch (...) {
        co_return customBudgetWriteFailure(QStringLiteral("Failed to update shared custom budget"));
    }
}

// Marks the budget as deleted and keeps its row. The mirror's history rows aren't touched; they
// drop out of the statuses because `getBudgets` no longer lists their budget.
QCoro::Task<Result<void>> SharedCustomBudgetRepository::deleteBudget(QString customBudgetId, QString groupId) {
    customBudgetId = customBudgetId.trimmed();
    groupId = groupId.trimmed();
    if (customBudgetId.isEmpty() || groupId.isEmpty()) co_return Failure(kCustomBudgetIdRequired);
    try {
        const QString deletedAt = nowInstant(true).toIso8601();
        // The backend comes first: if this throws, the mirror still shows the budget, in line with
        // the backend.
        co_await softDeleteSharedRemoteRow(remote(), kCustomBudgetsRemote, groupId, customBudgetId, deletedAt,
                                           QStringLiteral("sync_shared_custom_budgets partial update"));
        const std::shared_ptr<Database> database = co_await _database.database();
        database->execute(QStringLiteral("UPDATE shared_custom_budgets SET deleted_at = ?, updated_at = ? WHERE group_id = ? AND "
                                         "cloud_id = ?"),
                          {deletedAt, deletedAt, groupId, customBudgetId});
        co_return ok();
    } catch (...) {
        co_return customBudgetWriteFailure(QStringLiteral("Failed to delete shared custom budget"));
    }
}

const Provider<SharedCustomBudgetRepository> sharedCustomBudgetRepositoryProvider{
    [](Ref& ref) -> std::shared_ptr<SharedCustomBudgetRepository> {
        // The client may be absent, in which case the repository is still created and its
        // operations return failures.
        return std::make_shared<SharedCustomBudgetRepository>(ExpenseDatabase::instance(), sharedBackendClientOrNone(ref));
    },
    QStringLiteral("sharedCustomBudgetRepositoryProvider")};

// Loads the group's budgets, then the spending for all of them at once, then each budget's
// history, and computes a status from these. The first failed load ends the work with that
// failure's message, so no partial list is returned. The shared pointers are taken by value to
// keep both repositories alive across the awaits.
QCoro::Task<Result<QList<CustomBudgetStatusEntity>>> loadSharedCustomBudgetStatuses(
    std::shared_ptr<SharedExpenseRepository> expenses, QString groupId, std::shared_ptr<SharedCustomBudgetRepository> budgets) {
    const Result<QList<CustomBudgetEntity>> listed = co_await budgets->getBudgets(groupId);
    if (listed.isFailure()) co_return Failure(listed.message());
    // Besides avoiding a needless spending load, this guards the `first()` call below, which
    // requires a list that isn't empty.
    if (listed.value().isEmpty()) co_return Success<QList<CustomBudgetStatusEntity>>{{}};

    const QDateTime now = Clock::current().now();
    // Finds the earliest day that any budget needs. With starts of 1 May, 20 April and 10 May,
    // spending is read from 20 April to today, and that single read serves all three.
    QDateTime start = sharedCustomBudgetFetchStart(listed.value().first(), now);
    for (const CustomBudgetEntity& budget : listed.value()) start = std::min(start, sharedCustomBudgetFetchStart(budget, now));
    const Result<QList<BudgetSpendingEntry>> read =
        co_await expenses->getBudgetSpending(groupId, start.date(), now.date(), /*refreshRemote=*/true);
    if (read.isFailure()) co_return Failure(read.message());
    // One timeline for every budget's periods.
    const CustomBudgetSpendingTimeline spending(read.value());

    QList<CustomBudgetStatusEntity> statuses;
    for (const CustomBudgetEntity& budget : listed.value()) {
        // One backend load per budget, run one after another, so the time taken grows with the
        // number of budgets.
        const Result<QList<CustomBudgetHistoryEntity>> histories = co_await budgets->getHistories(budget.id, groupId);
        if (histories.isFailure()) co_return Failure(histories.message());
        // A budget for which no status can be computed is left out, so the result may be shorter
        // than the budget list. The log line below shows both counts, for example 3/4.
        if (std::optional<CustomBudgetStatusEntity> status = computeSharedCustomBudgetStatus(now, budget, spending, histories.value()))
            statuses.append(std::move(*status));
    }
    log::info(kCustomBudgetLogTag, QStringLiteral("statuses computed: ") + QString::number(statuses.size()) + QLatin1Char('/') +
                                       QString::number(listed.value().size()));
    co_return Success<QList<CustomBudgetStatusEntity>>{std::move(statuses)};
}

const FutureFamilyProvider<QList<CustomBudgetEntity>, QString> sharedCustomBudgetsProvider{
    [](Ref& ref, const QString& groupId) -> QCoro::Task<QList<CustomBudgetEntity>> {
        const std::shared_ptr<SharedCustomBudgetRepository> repository = ref.watch(sharedCustomBudgetRepositoryProvider);
        // The values are passed as parameters and not captured. Captures live in the lambda
        // object, which is gone once this statement ends, while parameters are stored in the
        // coroutine frame and last until it finishes.
        return [](std::shared_ptr<SharedCustomBudgetRepository> repository, QString groupId) -> QCoro::Task<QList<CustomBudgetEntity>> {
            const Result<QList<CustomBudgetEntity>> budgets = co_await repository->getBudgets(groupId);
            // The provider's task carries a plain list, so a failure has to leave it as an
            // exception.
            if (budgets.isFailure()) throw Error(budgets.message());
            co_return budgets.value();
        }(repository, groupId);
    },
    QStringLiteral("sharedCustomBudgetsProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<CustomBudgetStatusEntity>, QString> sharedCustomBudgetStatusesProvider{
    [](Ref& ref, const QString& groupId) -> QCoro::Task<QList<CustomBudgetStatusEntity>> {
        // Both dependencies are fetched before the inner coroutine starts, so `ref` isn't used
        // after a suspension. The inner lambda again receives everything as parameters to keep it
        // alive.
        std::shared_ptr<SharedCustomBudgetRepository> repository = ref.watch(sharedCustomBudgetRepositoryProvider);
        std::shared_ptr<SharedExpenseRepository> expenses = ref.watch(sharedExpenseRepositoryProvider);
        return [](std::shared_ptr<SharedExpenseRepository> expenses, QString groupId,
                  std::shared_ptr<SharedCustomBudgetRepository> repository) -> QCoro::Task<QList<CustomBudgetStatusEntity>> {
            const Result<QList<CustomBudgetStatusEntity>> statuses =
                co_await loadSharedCustomBudgetStatuses(std::move(expenses), groupId, std::move(repository));
            if (statuses.isFailure()) throw Error(statuses.message());
            co_return statuses.value();
        }(std::move(expenses), groupId, std::move(repository));
    },
    QStringLiteral("sharedCustomBudgetStatusesProvider"), /*autoDispose=*/true};

}  // namespace quillet
