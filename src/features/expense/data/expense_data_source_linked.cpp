// ExpenseDataSource: the operations on rows selected by a link (a fixed
// expense, an instalment series, a category, an import) rather than by one id.
#include "features/expense/data/expense_data_source.h"

#include "core/database/database.h"
#include "core/database/date_window_access.h"
#include "core/database/sql_placeholders.h"
#include "core/database/statement.h"
#include "core/rounding.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/expense/data/expense_row_reader.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/clock/clock.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillet {

namespace {

const QString kTable = QStringLiteral("expenses");
// Tombstones in pending_deletes are filed under this cloud name, while pushDeletes hands the push
// target the local table name.
const QString kExpenseDataSourceLinkedCloudTable = QStringLiteral("sync_expenses");

// A random UUID with hyphens but no braces, for rows that are deleted before they have a cloud id.
QString newLinkedCloudId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QVariantList idValues(const QList<qint64>& ids) {
    QVariantList values;
    values.reserve(ids.size());
    for (qint64 id : ids) values << id;
    return values;
}

// The calendar day depends on the device's time zone: 23:00 UTC on 31 March is already 1 April at
// UTC+9, so the row counts towards April there.
QDate localDateOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date(); }

// The month an automatic registration was made for: the row's own month or,
// when the user moved its date across a month end, the month before or after.
std::optional<AutoRegisteredMonth> matchAutoRegMonth(qint64 dateMs, const QVariant& cloudId,
                                                     const MonthlyCloudIdFunction& monthlyCloudId) {
    // Without a text cloud id nothing ties the row to a registration, so it never matches.
    if (!cloudId.isValid() || cloudId.isNull() || cloudId.typeId() != QMetaType::QString) return std::nullopt;
    const QString stored = cloudId.toString();
    const QDate date = localDateOf(dateMs);
    // The row's own month is tried first and the first match wins; a date moved by two months or
    // more is no longer recognised.
    for (const int offset : {0, -1, 1}) {
        // Counting in whole months lets the offset cross a year end. January 2025 with offset -1
        // gives 2025 * 12 + 0 - 1 = 24299, which divides down to year 2024 and leaves month 24299
        // - 24288 + 1 = 12.
        const int total = date.year() * 12 + (date.month() - 1) + offset;
        const int year = int(std::floor(total / 12.0));
        const int month = total - year * 12 + 1;
        if (monthlyCloudId(year, month) == stored) return AutoRegisteredMonth{year, month};
    }
    return std::nullopt;
}

// Whether a row was deleted at or after a switch-off. Both are compared as
// moments: rows written elsewhere carry three or six fraction digits or a
// zone, which a comparison of the texts gets wrong. A switch-off text that
// is no time at all can only be compared as text.
bool deletedAtOrAfter(const QString& deletedAt, const QString& since) {
    const std::optional<Instant> deleted = Instant::parse(deletedAt);
    const std::optional<Instant> from = Instant::parse(since);
    // Equality counts, so a row deleted at the very moment of the switch-off belongs to it. As
    // texts, "10:00:00.500000Z" sorts before "10:00:00.500Z" although both are the same moment.
    if (deleted && from) return *deleted >= *from;
    return deletedAt >= since;
}

// Local midnight of the payment day in that month.
qint64 clampedPaymentDate(int year, int month, int day) {
    // startOfDay works in local time and gives the first valid moment of the day where a clock
    // change removes midnight. The restore compares stored dates with this value exactly.
    return fixedExpensePaymentDate(year, month, day).startOfDay().toMSecsSinceEpoch();
}

}  // namespace

// ---- shared steps ----

QList<qint64> ExpenseDataSource::idsWhere(Database& database, const QString& where, const QVariantList& values) {
    // The condition is spliced into the SQL as text, so callers pass fixed text with placeholders
    // and bind the variable parts through values. Callers that update rows collect the ids first,
    // because the update may change the very column the condition tests.
    QList<qint64> ids;
    for (const Row& row : database.query(QStringLiteral("SELECT id FROM expenses WHERE ") + where, values))
        ids.append(row.value(QStringLiteral("id")).toLongLong());
    return ids;
}

// Does nothing without a push target, without ids or outside an active push session. The callers
// have already set is_dirty on the rows, so a change that is not pushed here stays marked in the
// table.
void ExpenseDataSource::pushWhileActive(Database& database, const QList<qint64>& ids) {
    RowPushTarget* target = _dependencies.push();
    if (!target || ids.isEmpty() || !target->isPushSessionActive()) return;
    pushStoredRows(database, ids);
}

// A row that never had a cloud id is given one here, so that the stored row, its tombstone and the
// later push all name the same id. softDeleteRows writes that id back to the row.
QList<ExpenseDataSource::RowToDelete> ExpenseDataSource::rowsToDelete(Database& database, const QString& where,
                                                                     const QVariantList& values) {
    QList<RowToDelete> rows;
    for (const Row& row : database.query(QStringLiteral("SELECT id, cloud_id FROM expenses WHERE ") + where, values)) {
        const QVariant cloudId = row.value(QStringLiteral("cloud_id"));
        rows.append({row.value(QStringLiteral("id")).toLongLong(), cloudId.isNull() ? newLinkedCloudId() : cloudId.toString()});
    }
    return rows;
}

// Expects the caller's transaction, which keeps each deletion and its tombstone together. Returns
// the number of rows that really changed, which can be less than the size of the list.
int ExpenseDataSource::softDeleteRows(Database& database, const QList<RowToDelete>& rows, const QString& now) {
    if (rows.isEmpty()) return 0;
    ExpenseSchema::create(database, ExpenseSchema::pendingDeletes());
    int changed = 0;
    for (const RowToDelete& row : rows) {
        // The deleted_at test leaves an already deleted row alone: it keeps its first deletion
        // time, adds nothing to the count and gets no further tombstone from here.
        const int deleted = database.execute(QStringLiteral("UPDATE expenses SET deleted_at = ?, updated_at = ?, cloud_id = ? "
                                                            "WHERE id = ? AND deleted_at IS NULL"),
                                             {now, now, row.cloudId, row.id});
        // The tombstone lands with the deletion, so a push lost with the
        // process is sent by the next synchronisation.
        if (deleted > 0) SyncPushService::recordPendingDeleteRow(database, kExpenseDataSourceLinkedCloudTable, row.cloudId);
        changed += deleted;
    }
    return changed;
}

// Called after the transaction has ended, so the backend is not told of a deletion that was rolled
// back. Without a target the tombstones already stored carry the deletions.
void ExpenseDataSource::pushDeletes(const QList<RowToDelete>& rows) {
    RowPushTarget* target = _dependencies.push();
    if (!target) return;
    for (const RowToDelete& row : rows) target->pushDelete(kTable, QString::number(row.id), row.cloudId);
}

// Selection, deletion and tombstones share one transaction and one timestamp. The list lives
// outside the lambda because the pushes need it afterwards; an exception from the transaction
// skips them.
int ExpenseDataSource::softDeleteWhere(const QString& where, const QVariantList& values) {
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    int changed = 0;
    QList<RowToDelete> rows;
    db->transaction([&] {
        rows = rowsToDelete(*db, where, values);
        changed = softDeleteRows(*db, rows, now);
    });
    pushDeletes(rows);
    return changed;
}

// ---- fixed expenses ----

QSet<QString> ExpenseDataSource::getAutoRegisteredMonthsForFixed(const QString& fixedExpenseId) {
    // Months come from the row's current local date, not from its cloud id, so a March
    // registration moved to 1 April is reported as April. Several rows in one month give one key.
    QSet<QString> months;
    CachedStatement select = database()->cached(QStringLiteral(
        "SELECT date FROM expenses WHERE fixed_expense_id = ? AND deleted_at IS NULL AND date IS NOT NULL"));
    select->bindAll({fixedExpenseId});
    while (select->step()) {
        const QDate date = localDateOf(select->columnInt64(0));
        months.insert(expenseMonthKey(date.year(), date.month()));
    }
    return months;
}

// Soft-deleted rows are included on purpose of the query: it has no deleted_at condition, so a
// cloud id still counts as used after its row was deleted.
QSet<QString> ExpenseDataSource::getAllCloudIdsForFixed(const QString& fixedExpenseId) {
    QSet<QString> cloudIds;
    CachedStatement select =
        database()->cached(QStringLiteral("SELECT cloud_id FROM expenses WHERE fixed_expense_id = ? AND cloud_id IS NOT NULL"));
    select->bindAll({fixedExpenseId});
    while (select->step()) cloudIds.insert(select->columnText(0));
    return cloudIds;
}

QHash<QString, QSet<qint64>> ExpenseDataSource::getLiveMonthsForFixed(const QStringList& fixedExpenseIds, qint64 fromMs) {
    // The asked ids are filtered in memory rather than bound, which keeps the SQL text the same
    // for any number of ids and lets one cached statement serve every call.
    QHash<QString, QSet<qint64>> months;
    const QSet<QString> asked(fixedExpenseIds.cbegin(), fixedExpenseIds.cend());
    // Through the date index ("+" keeps the planner off the link's): the
    // months ahead hold far fewer linked rows than every year registered.
    CachedStatement select = database()->cached(QStringLiteral(
        "SELECT fixed_expense_id, date FROM expenses WHERE date >= ? AND deleted_at IS NULL AND +fixed_expense_id IS NOT NULL"));
    select->bindAll({fromMs});
    // The rows come by date, and many share a payment day.
    qint64 lastDate = 0;
    qint64 lastMonth = 0;
    // Marks whether the remembered date is real. Without it a first row dated 0, the epoch, would
    // equal the initial lastDate and be filed under month number 0.
    bool converted = false;
    while (select->step()) {
        // A date stored other than as a number compares above any number in
        // SQL; read as one, it is what decides.
        const qint64 date = select->columnInt64(1);
        if (date < fromMs) continue;
        const QString fixedExpenseId = select->columnText(0);
        if (!asked.contains(fixedExpenseId)) continue;
        if (!converted || date != lastDate) {
            const QDate day = localDateOf(date);
            lastDate = date;
            lastMonth = yearMonthNumber(day.year(), day.month());
            converted = true;
        }
        // Sets are created on first use, so a fixed expense with no live row from fromMs on has no
        // entry in the result at all.
        months[fixedExpenseId].insert(lastMonth);
    }
    return months;
}

// Checks pairs, not just ids: a cloud id is returned only when its stored row links to the fixed
// expense given for it. Soft-deleted rows count as well.
QSet<QString> ExpenseDataSource::getCloudIdsLinkedToFixed(const QHash<QString, QString>& fixedExpenseIdByCloudId) {
    QSet<QString> linked;
    const QStringList cloudIds = fixedExpenseIdByCloudId.keys();
    const std::shared_ptr<Database> db = database();
    // The ids go in chunks to bound the number of bound values per statement. Full chunks share
    // the same SQL text and so the same cached statement; only a shorter last chunk needs another.
    for (qsizetype from = 0; from < cloudIds.size(); from += kSqlIdsPerStatement) {
        const QStringList chunk = cloudIds.mid(from, kSqlIdsPerStatement);
        CachedStatement select = db->cached(QStringLiteral("SELECT cloud_id, fixed_expense_id FROM expenses "
                                                           "WHERE cloud_id IS NOT NULL AND cloud_id IN (") +
                                            sqlPlaceholders(int(chunk.size())) + QLatin1Char(')'));
        select->bindAll(QVariantList(chunk.cbegin(), chunk.cend()));
        while (select->step()) {
            // A link that was cleared, as unmarkFixedExpenseUntilDate does, belongs to no fixed
            // expense.
            if (select->columnIsNull(1)) continue;
            const QString cloudId = select->columnText(0);
            if (fixedExpenseIdByCloudId.value(cloudId) == select->columnText(1)) linked.insert(cloudId);
        }
    }
    return linked;
}

// Works like softDeleteWhere, but the month check needs the caller's cloud id function and cannot
// be put into the SQL condition, so the rows are picked in a loop inside the transaction.
int ExpenseDataSource::softDeleteAutoRegisteredFromDate(const QString& fixedExpenseId, qint64 startMs,
                                                        const MonthlyCloudIdFunction& monthlyCloudId) {
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    QList<RowToDelete> rows;
    int changed = 0;
    db->transaction([&] {
        for (const Row& row : db->query(QStringLiteral("SELECT id, cloud_id, date FROM expenses "
                                                       "WHERE fixed_expense_id = ? AND date >= ? AND deleted_at IS NULL"),
                                        {fixedExpenseId, startMs})) {
            // Only rows the registration made for their month (or a neighbour) go.
            if (!matchAutoRegMonth(row.value(QStringLiteral("date")).toLongLong(), row.value(QStringLiteral("cloud_id")), monthlyCloudId))
                continue;
            // A match requires a text cloud id, so no new id has to be made here as in
            // rowsToDelete.
            rows.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("cloud_id")).toString()});
        }
        changed = softDeleteRows(*db, rows, now);
    });
    pushDeletes(rows);
    return changed;
}

// Brings back soft-deleted registrations of one fixed expense. Each row must match a registration
// month, pass the switch-off or date test and not be skipped; then its values are merged with the
// current settings, and the resulting date decides whether it is restored or only reported as
// elapsed.
AutoRegistrationRestoreResult ExpenseDataSource::restoreAutoRegisteredFromDate(const AutoRegistrationRestoreRequest& request) {
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    // The snapshot holds the settings a row is compared with to tell whether it was edited.
    // Without one, store, amount, category and date all stay as stored.
    const std::optional<FixedExpenseDeactivationSnapshot>& snapshot = request.snapshot;
    AutoRegistrationRestoreResult result;
    QList<qint64> restored;
    for (const Row& row : db->query(QStringLiteral("SELECT id, cloud_id, date, deleted_at, store, amount, categoryId FROM expenses "
                                                   "WHERE fixed_expense_id = ? AND deleted_at IS NOT NULL"),
                                    {request.fixedExpenseId})) {
        const qint64 date = row.value(QStringLiteral("date")).toLongLong();
        const std::optional<AutoRegisteredMonth> match = matchAutoRegMonth(date, row.value(QStringLiteral("cloud_id")), request.monthlyCloudId);
        if (!match) continue;
        // The switch-off time takes precedence, and the lower date bound is consulted only when
        // there is none. With neither, every matched deletion goes on to the next test.
        if (request.deactivatedAt) {
            // Only what the switch-off cancelled comes back; earlier deletions were the user's.
            if (row.isNull(QStringLiteral("deleted_at")) ||
                !deletedAtOrAfter(row.value(QStringLiteral("deleted_at")).toString(), *request.deactivatedAt))
                continue;
        } else if (request.lowerDateBoundMs && date < *request.lowerDateBoundMs) {
            continue;
        }
        // The key names the month the registration was made for, not the month of its date: a
        // March registration moved to 1 April is skipped by the March key.
        const QString monthKey = expenseMonthKey(match->year, match->month);
        if (request.skippedMonthKeys.contains(monthKey)) continue;

        // A value the user changed on the row survives; an untouched one
        // follows the fixed expense's current settings.
        const QString storedStore = row.value(QStringLiteral("store")).toString();
        const double storedAmount = row.value(QStringLiteral("amount")).toDouble();
        const QVariant storedCategory = row.value(QStringLiteral("categoryId"));
        const QString store = snapshot && snapshot->store == storedStore ? request.name : storedStore;
        // With a snapshot amount of 10000 and a current one of 12000, a stored 10000 becomes 12000
        // while a stored 9500 stays 9500. The comparison is exact, so the smallest edit keeps the
        // stored value.
        const double amount = snapshot && snapshot->amount == storedAmount ? request.amount : storedAmount;
        // A row without a category keeps none, whatever the snapshot says.
        const QVariant category =
            snapshot && !storedCategory.isNull() && snapshot->categoryId == storedCategory.toString() ? QVariant(request.categoryId) : storedCategory;
        // The date follows a new payment day only if it is still exactly local midnight of the old
        // one in the matched month. With the day changed from 10 to 25, 10 March 00:00 becomes 25
        // March, but 10 March 09:30 stays.
        qint64 newDate = date;
        if (snapshot && snapshot->paymentDay && date == clampedPaymentDate(match->year, match->month, *snapshot->paymentDay))
            newDate = clampedPaymentDate(match->year, match->month, request.paymentDay);

        // The cutoff is tested against the new date, not the stored one. With a cutoff of 15
        // March, a row moved from the 10th to the 25th is restored, while one moved from the 25th
        // to the 10th stays deleted and its month is reported.
        if (newDate < request.cutoffMs) {
            result.elapsedMonthKeys.insert(monthKey);
            continue;
        }
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        db->execute(QStringLiteral("UPDATE expenses SET deleted_at = NULL, store = ?, amount = ?, categoryId = ?, date = ?, "
                                   "is_fixed_expense = 1, is_excluded_from_budget = ?, updated_at = ?, is_dirty = 1 WHERE id = ?"),
                    {store, amount, category, newDate, request.isExcludedFromBudget ? 1 : 0, now, id});
        restored.append(id);
    }
    pushWhileActive(*db, restored);
    result.restored = int(restored.size());
    return result;
}

int ExpenseDataSource::updateBudgetExclusionByFixedExpenseId(const QString& fixedExpenseId, bool excluded) {
    const std::shared_ptr<Database> db = database();
    // One condition serves both the id query and the update, so the pushed rows are those the
    // update addressed. Its values are bound after those of the SET part.
    const QString where = QStringLiteral("fixed_expense_id = ? AND deleted_at IS NULL");
    const QList<qint64> ids = idsWhere(*db, where, {fixedExpenseId});
    const int changed =
        db->execute(QStringLiteral("UPDATE expenses SET is_excluded_from_budget = ?, updated_at = ?, is_dirty = 1 WHERE ") + where,
                    {excluded ? 1 : 0, nowInstant().toIso8601(), fixedExpenseId});
    if (changed > 0) pushWhileActive(*db, ids);
    return changed;
}

// A row dated exactly startMs is deleted too. Unlike softDeleteAutoRegisteredFromDate this checks
// no cloud id, so rows the user linked go as well.
int ExpenseDataSource::deleteByFixedExpenseIdAfterDate(const QString& fixedExpenseId, qint64 startMs) {
    return softDeleteWhere(QStringLiteral("fixed_expense_id = ? AND date >= ? AND deleted_at IS NULL"), {fixedExpenseId, startMs});
}

// The bound is exclusive, which makes this the counterpart of deleteByFixedExpenseIdAfterDate:
// given the same moment, a dated row falls under exactly one of the two.
int ExpenseDataSource::unmarkFixedExpenseUntilDate(const QString& fixedExpenseId, qint64 endMs) {
    const std::shared_ptr<Database> db = database();
    const QString where = QStringLiteral("fixed_expense_id = ? AND date < ? AND deleted_at IS NULL");
    // The ids must be read before the update, which clears fixed_expense_id; afterwards the same
    // condition would find none of these rows.
    const QList<qint64> ids = idsWhere(*db, where, {fixedExpenseId, endMs});
    const int changed = db->execute(
        QStringLiteral("UPDATE expenses SET is_fixed_expense = 0, fixed_expense_id = NULL, updated_at = ?, is_dirty = 1 WHERE ") + where,
        {nowInstant().toIso8601(), fixedExpenseId, endMs});
    pushWhileActive(*db, ids);
    return changed;
}

// ---- instalment series ----

QList<Expense> ExpenseDataSource::getByInstallmentGroupId(const QString& groupId) {
    // The select list and the reader belong together: the reader takes the columns as its own list
    // lays them out. completeEarlyPayoff relies on this query leaving out deleted instalments.
    CachedStatement statement = database()->cached(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                                   QStringLiteral(" FROM expenses WHERE installment_group_id = ? AND deleted_at IS NULL "
                                                                  "ORDER BY installment_current ASC"));
    statement->bindAll({groupId});
    ExpenseRowReader reader;
    QList<Expense> series;
    while (statement->step()) series.append(reader.read(*statement));
    return series;
}

int ExpenseDataSource::updateInstallmentGroup(const QString& groupId, const Row& values) {
    const std::shared_ptr<Database> db = database();
    const QString where = QStringLiteral("installment_group_id = ? AND deleted_at IS NULL");
    // Read before the update because the given values may themselves change installment_group_id.
    const QList<qint64> ids = idsWhere(*db, where, {groupId});
    Row changes = values;
    // Set after copying the caller's values, so they override any timestamp or dirty mark passed
    // in.
    changes.set(QStringLiteral("updated_at"), nowInstant().toIso8601());
    changes.set(QStringLiteral("is_dirty"), 1);
    const int changed = db->update(kTable, changes, where, {groupId});
    if (changed > 0) pushWhileActive(*db, ids);
    return changed;
}

int ExpenseDataSource::deleteInstallmentGroup(const QString& groupId) {
    return softDeleteWhere(QStringLiteral("installment_group_id = ? AND deleted_at IS NULL"), {groupId});
}

// Folds the rest of a series into the current instalment. With six instalments of 50000 and
// current number 4, row 4 takes 50000 + 50000 + 50000 = 150000, rows 5 and 6 are soft-deleted, and
// the result is 2 deleted rows and a total of 150000.
EarlyPayoffResult ExpenseDataSource::completeEarlyPayoff(const QString& groupId, qint64 currentNumber) {
    const QList<Expense> series = getByInstallmentGroupId(groupId);
    const auto current = std::find_if(series.begin(), series.end(),
                                      [&](const Expense& row) { return row.installmentCurrent == currentNumber; });
    // No live row carries the number (it was deleted meanwhile): a stand-in
    // row could be both the one that takes the total and one that is deleted.
    if (current == series.end() || !current->id) return {};
    const qint64 currentId = *current->id;

    QList<Expense> later;
    double remaining = current->amount;
    for (const Expense& row : series) {
        // A row without an instalment number counts as 0, so for a current number of 0 or more it
        // is neither added to the total nor deleted.
        if (row.installmentCurrent.value_or(0) <= currentNumber || !row.id) continue;
        later.append(row);
        remaining += row.amount;
    }
    const std::shared_ptr<Database> db = database();
    const QString now = nowInstant().toIso8601();
    // Paying off the last instalment changes no amount; the row only gets the early payoff mark,
    // and the result reports zero deleted rows.
    if (later.isEmpty()) {
        db->execute(QStringLiteral("UPDATE expenses SET is_early_payoff = 1, updated_at = ?, is_dirty = 1 WHERE id = ?"), {now, currentId});
        pushWhileActive(*db, {currentId});
        return {0, roundHalfAwayFromZero(current->amount)};
    }

    QList<RowToDelete> deleted;
    // As in rowsToDelete, a row without a cloud id gets a new one that its tombstone and push
    // share.
    for (const Expense& row : later) deleted.append({*row.id, row.cloudId.value_or(newLinkedCloudId())});
    // The raised amount and the deletions must land together: with only the first the later
    // instalments would count twice, with only the second they would vanish from the total.
    db->transaction([&] {
        db->execute(QStringLiteral("UPDATE expenses SET amount = ?, is_early_payoff = 1, updated_at = ?, is_dirty = 1 WHERE id = ?"),
                    {remaining, now, currentId});
        softDeleteRows(*db, deleted, now);
    });
    pushStoredRows(*db, {currentId});
    pushDeletes(deleted);
    // Only the reported total is rounded; the stored amount keeps the unrounded sum.
    return {int(deleted.size()), roundHalfAwayFromZero(remaining)};
}

// ---- categories ----

int ExpenseDataSource::updateCategoryToEtc(const QString& categoryId, const QString& targetCategoryId) {
    const std::shared_ptr<Database> db = database();
    const QString where = QStringLiteral("categoryId = ? AND deleted_at IS NULL");
    // Collected before the update, since afterwards the moved rows could not be told from those
    // already in the target category.
    const QList<qint64> ids = idsWhere(*db, where, {categoryId});
    const int changed = db->execute(QStringLiteral("UPDATE expenses SET categoryId = ?, updated_at = ?, is_dirty = 1 WHERE ") + where,
                                    {targetCategoryId, nowInstant().toIso8601(), categoryId});
    pushWhileActive(*db, ids);
    return changed;
}

// ---- spreadsheet import ----

QList<ImportDedupRow> ExpenseDataSource::getContentRowsForImportDedup(qint64 startMs, const QStringList& stores, qint64 endMs,
                                                                      const std::function<bool(double)>& keepAmount) {
    if (stores.isEmpty()) return {};
    // Duplicates have to go before chunking: a store that appeared in two chunks would have its
    // rows returned twice.
    QStringList distinct = stores;
    distinct.removeDuplicates();
    const std::shared_ptr<Database> db = database();
    const QString access = DateWindowAccess::indexHint(*db, QStringLiteral("expenses"), startMs, endMs);
    QList<ImportDedupRow> rows;
    for (int from = 0; from < distinct.size(); from += kSqlIdsPerStatement) {
        const QStringList chunk = distinct.mid(from, kSqlIdsPerStatement);
        // The order follows the placeholders: the date window first, including startMs and
        // excluding endMs, then the stores.
        QVariantList values{startMs, endMs};
        for (const QString& store : chunk) values << store;
        // IN never matches NULL, so an empty store name also asks for rows without a store, which
        // are read back as an empty name below. After removing duplicates only one chunk can hold
        // it, so those rows come once.
        const QString orNull = chunk.contains(QString()) ? QStringLiteral(" OR store IS NULL") : QString();
        CachedStatement statement = db->cached(QStringLiteral("SELECT date, amount, store, cloud_id, deleted_at FROM expenses") +
                                               access + QStringLiteral(" WHERE date >= ? AND date < ? AND (store IN (") +
                                               sqlPlaceholders(int(chunk.size())) + QLatin1Char(')') + orNull + QLatin1Char(')'));
        statement->bindAll(values);
        while (statement->step()) {
            ImportDedupRow row;
            row.amount = statement->columnDouble(1);
            // The amount is tested before the other columns are read, which spares that work for
            // rejected rows. An empty function keeps every amount.
            if (keepAmount && !keepAmount(row.amount)) continue;
            row.date = statement->columnInt64(0);
            row.store = statement->columnIsNull(2) ? QString() : statement->columnText(2);
            if (!statement->columnIsNull(3)) row.cloudId = statement->columnText(3);
            // Deleted rows are returned with a flag rather than left out, so the caller can tell
            // them from live ones.
            row.deleted = !statement->columnIsNull(4);
            rows.append(row);
        }
    }
    return rows;
}

// Soft-deleted rows count as existing. Ids repeated in the input do no harm because the result is
// a set.
QSet<QString> ExpenseDataSource::getExistingCloudIds(const QStringList& cloudIds) {
    if (cloudIds.isEmpty()) return {};
    const std::shared_ptr<Database> db = database();
    QSet<QString> existing;
    for (int from = 0; from < cloudIds.size(); from += kSqlIdsPerStatement) {
        const QStringList chunk = cloudIds.mid(from, kSqlIdsPerStatement);
        QVariantList values;
        for (const QString& cloudId : chunk) values << cloudId;
        Statement statement =
            db->prepare(QStringLiteral("SELECT cloud_id FROM expenses WHERE cloud_id IN (") + sqlPlaceholders(int(chunk.size())) + QLatin1Char(')'));
        statement.bindAll(values);
        while (statement.step())
            if (!statement.columnIsNull(0)) existing.insert(statement.columnText(0));
    }
    return existing;
}

// Removes the rows outright instead of marking them deleted. Nothing is pushed from here; the
// deletions for the backend wait in pending_deletes, written in the same transaction.
int ExpenseDataSource::deleteAllByIdsForImportUndo(const QList<qint64>& ids) {
    if (ids.isEmpty()) return 0;
    const std::shared_ptr<Database> db = database();
    const qint64 nowMs = Clock::current().nowMillisecondsSinceEpoch();
    int total = 0;
    db->transaction([&] {
        ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
        for (int from = 0; from < ids.size(); from += kSqlIdsPerStatement) {
            const QVariantList chunk = idValues(ids.mid(from, kSqlIdsPerStatement));
            // All three statements below use this text with the same chunk, so they address the
            // same rows. The final DELETE must come last because the other two read the cloud ids
            // from those rows.
            const QString rows = QStringLiteral("FROM expenses WHERE id IN (") + sqlPlaceholders(int(chunk.size())) + QLatin1Char(')');
            // Every row with a cloud id: a dirty row may be on the backend all
            // the same (a push that landed but whose answer was lost), and a
            // deletion of a row the backend never got removes nothing. Queued
            // a chunk at a time (three statements a chunk, not two a row), as
            // recordPendingDeleteRow queues one: a deletion already waiting
            // counts one more try.
            db->execute(QStringLiteral("UPDATE pending_deletes SET retry_count = retry_count + 1 WHERE cloud_table = 'sync_expenses' AND "
                                       "cloud_id IN (SELECT cloud_id ") + rows + QLatin1Char(')'),
                        chunk);
            // Follows the retry update so that tombstones new in this chunk are not counted as
            // retried. The extra condition drops empty cloud ids and also NULL ones, since a
            // comparison with NULL is not true.
            SyncPushService::insertPendingDeletesOf(*db, kExpenseDataSourceLinkedCloudTable, QStringLiteral("cloud_id"),
                                                    rows + QStringLiteral(" AND cloud_id <> ''"), chunk, nowMs);
            total += db->execute(QStringLiteral("DELETE ") + rows, chunk);
        }
    });
    return total;
}

}  // namespace quillet
