/*
 * Budget side of the shared category repository: changing one category's budget and answering
 * which budgets were in force on a given day. A change goes to the backend category row first,
 * then to a new history row there and in the mirror, and last to the mirrored category. The lookup
 * loads the history rows up to the end of the day from the backend, brings the mirror in line with
 * them and reduces them to one amount per category. Exceptions raised while working are turned
 * into a Failure at the two public coroutines.
 */
#include "features/shared_ledger/data/shared_category_repository.h"

#include "base/error.h"
#include "base/json.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_category_budget_history_mirror.h"
#include "features/shared_ledger/data/shared_category_budget_history_values.h"
#include "features/shared_ledger/data/shared_history_values.h"
#include "features/shared_ledger/data/shared_mirror_guard.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kBudgetHistoryTable = QStringLiteral("shared_category_budget_history");
const QString kRemoteBudgetHistoryTable = QStringLiteral("sync_shared_category_budget_history");

}  // namespace

// Appends one history row for the category's present budget. The same Json goes to the backend and
// then to the mirror, so both sides hold the same cloud id and times. An exception from the upsert
// leaves the mirror without the row.
QCoro::Task<void> SharedCategoryRepository::saveCategoryBudgetHistory(SharedCategory category, Instant changedAt) {
    const std::string at = toStd(changedAt.toUtc().toIso8601());
    Json row = Json::object();
    // A fresh id on every call keeps the conflict target below from matching an earlier row, so
    // history grows instead of being overwritten.
    row["cloud_id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
    row["group_id"] = toStd(category.groupId);
    row["shared_category_id"] = toStd(category.key());
    // A removed budget is stored as an explicit null; the lookup needs that row to tell a removal
    // from a category without history.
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
    return SharedCategoryBudgetHistoryValues::fromRemote(history).mirrorRow();
}

// Through the guard: the mirror's cloud id is unique across groups, and a
// replace must not take another group's row.
void SharedCategoryRepository::upsertLocalCategoryBudgetHistory(Database& db, const Json& history) const {
    SharedMirrorGuard::replaceRow(db, kBudgetHistoryTable, localCategoryBudgetHistoryRow(history));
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
        // Points into `live`, so that list has to stay alive until copyWith has made its own
        // category.
        const SharedCategory* current = nullptr;
        for (const SharedCategory& category : live)
            if (category.id == id) current = &category;
        // Thrown rather than returned, so it leaves through the catch below and gets the same
        // message treatment as a backend error.
        if (!current) throw Error(QStringLiteral("Shared category ") + id + QStringLiteral(" is not among the live categories"));
        // One instant serves both the changed category and its history row, so the two carry the
        // same moment of change.
        const Instant now = nowInstant();
        SharedCategory::Changes changes;
        // An amount of 500 is stored as 500, while 0 and no amount both take the clearing flag, so
        // a stored budget set here is at least 1.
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
    // Reaches the caller of getCategoryBudgetsAtDate as a Failure, since that coroutine awaits
    // this one inside its try block.
    if (!_client) throw Error(QStringLiteral("No backend client"));
    OrderOptions newestFirst;
    newestFirst.ascending = false;
    TableQuery query = _client->from(kRemoteBudgetHistoryTable);
    // The bound is inclusive: a change stamped exactly at dayEnd still counts. Newest first
    // matters for equal times, where the reduction keeps the row it meets first.
    query.select(QStringLiteral("cloud_id, group_id, shared_category_id, budget_amount, deleted_at, created_at, updated_at"))
        .eq(QStringLiteral("group_id"), toStd(groupId))
        .is(QStringLiteral("deleted_at"), IsValue::null)
        .lte(QStringLiteral("created_at"), toStd(dayEnd.toUtc().toIso8601()))
        .order(QStringLiteral("created_at"), newestFirst);
    co_return co_await query.rows();
}

QHash<QString, std::optional<qint64>> SharedCategoryRepository::categoryBudgetsFromRemoteHistories(
    const std::vector<Json>& rows) {
    return categoryBudgetsFromHistories(SharedCategoryBudgetHistoryValues::fromRemoteRows(rows));
}

// Reduces history rows to one amount per category in a single pass. With 500 set on day 3 and a
// removal on day 10, rows up to day 5 give 500, while rows up to day 12 give the key with no
// amount.
QHash<QString, std::optional<qint64>> SharedCategoryRepository::categoryBudgetsFromHistories(
    const std::vector<SharedCategoryBudgetHistoryValues>& histories) {
    struct Kept {
        Instant at;
        std::optional<qint64> amount;
    };
    QHash<QString, Kept> kept;
    for (const SharedCategoryBudgetHistoryValues& history : histories) {
        if (history.deletedAt || history.categoryId.isEmpty()) continue;
        const auto it = kept.find(history.categoryId);
        // Only a strictly later row replaces the kept one, so the result depends on the input
        // order only when times are equal.
        if (it != kept.end() && !(history.createdInstant > it->at)) continue;
        kept.insert(history.categoryId, Kept{history.createdInstant, history.amount});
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
        const std::vector<SharedCategoryBudgetHistoryValues> histories =
            SharedCategoryBudgetHistoryValues::fromRemoteRows(rows);
        const std::shared_ptr<Database> db = co_await _database.database();
        db->transaction([&] { SharedCategoryBudgetHistoryMirror::upsert(*db, group, histories); });
        // Takes the same dayEnd as the query, because the loaded rows say nothing about later
        // history.
        SharedCategoryBudgetHistoryMirror::hideMissing(*db, group, dayEnd, histories);
        // The answer is computed from the rows just loaded, not read back from the mirror; even
        // so, an exception while updating the mirror fails the whole call.
        co_return Success<QHash<QString, std::optional<qint64>>>{categoryBudgetsFromHistories(histories)};
    } catch (...) {
        co_return failureFromCurrent(QStringLiteral("Failed to load shared category budget history: "));
    }
}

}  // namespace quillet
