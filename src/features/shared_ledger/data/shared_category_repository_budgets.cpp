#include "features/shared_ledger/data/shared_category_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_history_values.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"

#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

const QString kBudgetHistoryTable = QStringLiteral("shared_category_budget_history");
const QString kRemoteBudgetHistoryTable = QStringLiteral("sync_shared_category_budget_history");

}  // namespace

QCoro::Task<void> SharedCategoryRepository::saveCategoryBudgetHistory(SharedCategory category, Instant changedAt) {
    const std::string at = toStd(changedAt.toUtc().toIso8601());
    Json row = Json::object();
    row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    row["group_id"] = toStd(category.groupId);
    row["shared_category_id"] = toStd(category.key());
    row["budget_amount"] = category.budgetAmount ? Json(*category.budgetAmount) : Json();
    row["source_device"] = "desktop";
    row["created_at"] = at;
    row["updated_at"] = at;
    row["deleted_at"] = nullptr;
    UpsertOptions options;
    options.onConflict = {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
    co_await _client->from(kRemoteBudgetHistoryTable).upsert(row, options).execute();
    const std::shared_ptr<Database> db = co_await _database.database();
    upsertLocalCategoryBudgetHistory(*db, row);
}

Row SharedCategoryRepository::localCategoryBudgetHistoryRow(const Json& history) {
    const std::optional<qint64> amount = shared_history::truncated(history.value("budget_amount", Json()));
    Row row{{QStringLiteral("group_id"), jsonString(history.value("group_id", Json()))},
            {QStringLiteral("shared_category_id"), jsonString(history.value("shared_category_id", Json()))},
            {QStringLiteral("budget_amount"), amount ? QVariant(*amount) : QVariant()}};
    shared_history::appendBookkeeping(row, history);
    return row;
}

// Through the guard: the mirror's cloud id is unique across groups, and a
// replace must not take another group's row.
void SharedCategoryRepository::upsertLocalCategoryBudgetHistory(Database& db, const Json& history) const {
    SharedMirrorGuard::replaceRow(db, kBudgetHistoryTable, localCategoryBudgetHistoryRow(history));
}

namespace {

// What the mirror holds of these cloud ids, in the columns a history row
// writes (`columns`, which lead with nothing the mirror assigns itself).
QHash<QString, QVariantList> mirroredHistoryRows(Database& db, const QStringList& columns, const QStringList& cloudIds) {
    QHash<QString, QVariantList> held;
    if (cloudIds.isEmpty()) return held;
    Json ids = Json::array();
    for (const QString& id : cloudIds) ids.push_back(toStd(id));
    const int cloudIdColumn = int(columns.indexOf(QStringLiteral("cloud_id")));
    CachedStatement read = db.cached(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                     kBudgetHistoryTable +
                                     QStringLiteral(" WHERE cloud_id IN (SELECT value FROM json_each(?))"));
    read->bind(1, fromStd(ids.dump()));
    while (read->step()) {
        QVariantList values;
        values.reserve(columns.size());
        for (int column = 0; column < columns.size(); ++column) values.append(read->column(column));
        held.insert(values[cloudIdColumn].toString(), std::move(values));
    }
    return held;
}

// Whether the stored values are the ones a replace would write (a null and
// a value never match; a value is compared as SQLite keeps it, as text).
bool sameHistoryValues(const QVariantList& stored, const QVariantList& written) {
    if (stored.size() != written.size()) return false;
    for (int i = 0; i < stored.size(); ++i) {
        if (stored[i].isValid() != written[i].isValid()) return false;
        if (stored[i].isValid() && stored[i].toString() != written[i].toString()) return false;
    }
    return true;
}

}  // namespace

// A snapshot through the same guard, and one cached replace bound per row.
// One read gives what the mirror holds of the snapshot's cloud ids: the
// cloud id is unique across groups, so a stored row either is another
// group's (the guard's case: skipped) or is compared with what a replace
// would write. A row the mirror already holds as it came is left alone:
// replacing it only moved it to a new local id and rewrote the table's
// pages, the most of the read's cost.
void SharedCategoryRepository::upsertLocalCategoryBudgetHistories(Database& db,
                                                                  const std::vector<Json>& histories) const {
    if (histories.empty()) return;
    const QString groupColumn = QStringLiteral("group_id");
    const QString cloudIdColumn = QStringLiteral("cloud_id");
    QList<Row> rows;
    rows.reserve(qsizetype(histories.size()));
    QStringList cloudIds;
    for (const Json& history : histories) {
        rows.append(localCategoryBudgetHistoryRow(history));
        const QString cloudId = rows.back().value(cloudIdColumn).toString();
        if (!cloudId.isNull()) cloudIds.append(cloudId);
    }
    const QStringList& columns = rows.front().columns();
    const int groupAt = int(columns.indexOf(groupColumn));
    const QHash<QString, QVariantList> stored = mirroredHistoryRows(db, columns, cloudIds);
    QHash<QString, QVariantList> written;  // a cloud id repeated later compares with what was just written
    QSet<QString> reported;
    CachedStatement replace = db.insertStatement(kBudgetHistoryTable, columns, Database::ConflictAction::Replace);
    for (const Row& row : rows) {
        const QString cloudId = row.value(cloudIdColumn).toString();
        const auto held = cloudId.isNull() ? stored.end() : stored.find(cloudId);
        if (held != stored.end()) {
            // As the guard asks: a group of its own, not null, not the row's.
            const QString group = row.values()[groupAt].toString();
            const QVariant& holder = held->at(groupAt);
            if (!group.isNull() && !holder.isNull() && holder.toString() != group) {
                if (!reported.contains(cloudId + QLatin1Char('\n') + group)) {
                    reported.insert(cloudId + QLatin1Char('\n') + group);
                    SharedMirrorGuard::reportSkipped(kBudgetHistoryTable, cloudId, group, holder.toString());
                }
                continue;
            }
        }
        const auto again = cloudId.isNull() ? written.end() : written.find(cloudId);
        const QVariantList* before = again != written.end() ? &*again : held != stored.end() ? &*held : nullptr;
        if (before && sameHistoryValues(*before, row.values())) continue;
        replace->bindAll(row.values());
        replace->execute();
        replace->reset();
        if (!cloudId.isNull()) written.insert(cloudId, row.values());
    }
}

QCoro::Task<Result<SharedCategory>> SharedCategoryRepository::updateCategoryBudget(std::optional<qint64> amount,
                                                                                   QString categoryId, QString groupId) {
    const QString group = groupId.trimmed();
    const QString id = categoryId.trimmed();
    if (group.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
    if (id.isEmpty()) co_return Failure(QStringLiteral("Shared category id is required"));
    if (amount && *amount < 0) co_return Failure(QStringLiteral("Shared category budget must not be negative"));
    try {
        const QList<SharedCategory> live = co_await refreshedLiveCategories(group);
        const SharedCategory* current = nullptr;
        for (const SharedCategory& category : live)
            if (category.id == id) current = &category;
        if (!current) throw Error(QStringLiteral("Shared category ") + id + QStringLiteral(" is not among the live categories"));
        const Instant now = nowInstant();
        SharedCategory::Changes changes;
        if (amount && *amount >= 1) changes.budgetAmount = amount;
        else changes.clearBudgetAmount = true;
        SharedCategory changed = current->copyWith(now, changes);
        co_await upsertRemote(changed.toRemoteMap());
        co_await saveCategoryBudgetHistory(changed, now);
        const std::shared_ptr<Database> db = co_await _database.database();
        upsertLocal(*db, changed);
        co_return Success<SharedCategory>{std::move(changed)};
    } catch (...) {
        co_return Failure(sharedLedgerWriteFailureMessage(QStringLiteral("Failed to update shared category budget"),
                                                          std::current_exception()),
                          std::current_exception());
    }
}

QCoro::Task<std::vector<Json>> SharedCategoryRepository::loadRemoteCategoryBudgetHistories(QString groupId,
                                                                                           Instant dayEnd) {
    if (!_client) throw Error(QStringLiteral("No backend client"));
    OrderOptions newestFirst;
    newestFirst.ascending = false;
    TableQuery query = _client->from(kRemoteBudgetHistoryTable);
    query.select(QStringLiteral("cloud_id, group_id, shared_category_id, budget_amount, deleted_at, created_at, updated_at"))
        .eq(QStringLiteral("group_id"), toStd(groupId))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .lte(QStringLiteral("created_at"), toStd(dayEnd.toUtc().toIso8601()))
        .order(QStringLiteral("created_at"), newestFirst);
    co_return co_await query.rows();
}

void SharedCategoryRepository::hideLocalCategoryBudgetHistoriesMissingFromRemoteSnapshot(
    Database& db, const QString& groupId, const Instant& dayEnd, const std::vector<Json>& snapshot) const {
    QSet<QString> kept;
    for (const Json& row : snapshot) {
        if (!row.value("deleted_at", Json()).is_null()) continue;
        const Json cloudId = row.value("cloud_id", Json());
        if (!cloudId.is_string()) continue;
        const QString key = jsonString(cloudId);
        if (!key.isEmpty()) kept.insert(key);
    }
    const QString stamp = nowInstant().toIso8601();
    const QString before = dayEnd.toLocal().toIso8601();
    const QString hide = QStringLiteral(
        "UPDATE shared_category_budget_history SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
        "source_device = 'desktop' WHERE group_id = ? AND created_at <= ? AND deleted_at IS NULL AND is_dirty = 0");
    if (kept.isEmpty()) {
        db.execute(hide, {stamp, stamp, groupId, before});
        return;
    }
    // The vanished rows are found here, not by a NOT IN over every kept id
    // (SQLite parsed the list and built an index of it on each read). A row
    // without a cloud id is never among them, as NOT IN left it; it is
    // skipped here, not in the SQL, which would walk the partial cloud id
    // index and look each row up.
    Json vanished = Json::array();
    CachedStatement live = db.cached(QStringLiteral(
        "SELECT id, cloud_id FROM shared_category_budget_history WHERE group_id = ? AND created_at <= ? "
        "AND deleted_at IS NULL AND is_dirty = 0"));
    live->bindAll({groupId, before});
    while (live->step())
        if (live->columnType(1) != Statement::ColumnType::Null && !kept.contains(live->columnText(1)))
            vanished.push_back(live->columnInt64(0));
    live->reset();
    if (vanished.empty()) return;
    db.execute(hide + QStringLiteral(" AND id IN (SELECT value FROM json_each(?))"),
               {stamp, stamp, groupId, before, fromStd(vanished.dump())});
}

QHash<QString, std::optional<qint64>> SharedCategoryRepository::categoryBudgetsFromRemoteHistories(
    const std::vector<Json>& rows) {
    struct Kept {
        Instant at;
        std::optional<qint64> amount;
    };
    QHash<QString, Kept> kept;
    for (const Json& row : rows) {
        if (!row.value("deleted_at", Json()).is_null()) continue;
        const Json categoryId = row.value("shared_category_id", Json());
        if (!categoryId.is_string()) continue;
        const QString key = jsonString(categoryId);
        if (key.isEmpty()) continue;
        const Instant at = shared_history::timeOf(row.value("created_at", Json()));
        const auto it = kept.find(key);
        if (it != kept.end() && !(at > it->at)) continue;
        kept.insert(key, Kept{at, shared_history::truncated(row.value("budget_amount", Json()))});
    }
    QHash<QString, std::optional<qint64>> budgets;
    budgets.reserve(kept.size());
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) budgets.insert(it.key(), it->amount);
    return budgets;
}

QCoro::Task<Result<QHash<QString, std::optional<qint64>>>> SharedCategoryRepository::getCategoryBudgetsAtDate(
    QDate date, QString groupId) {
    const QString group = groupId.trimmed();
    if (group.isEmpty()) co_return Failure(QStringLiteral("Shared group id is required"));
    try {
        const Instant dayEnd = shared_history::endOfDay(date);
        const std::vector<Json> rows = co_await loadRemoteCategoryBudgetHistories(group, dayEnd);
        const std::shared_ptr<Database> db = co_await _database.database();
        db->transaction([&] { upsertLocalCategoryBudgetHistories(*db, rows); });
        hideLocalCategoryBudgetHistoriesMissingFromRemoteSnapshot(*db, group, dayEnd, rows);
        co_return Success<QHash<QString, std::optional<qint64>>>{categoryBudgetsFromRemoteHistories(rows)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared category budget history: "));
    }
}

}  // namespace quillet
