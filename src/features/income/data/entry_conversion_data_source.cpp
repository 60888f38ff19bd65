/*
 * Swaps an income for an expense in three stages: the expense row is prepared with its waiting
 * done, both tables change in one transaction, and then the changes are handed on for pushing. One
 * timestamp serves the new row and the deletion.
 */
#include "features/income/data/entry_conversion_data_source.h"

#include "base/error.h"
#include "core/database/database.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/expense/data/expense_data_source.h"
#include "features/income/data/income_data_source.h"
#include "features/sync/data/sync_push_service.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<qint64> EntryConversionDataSource::convertIncomeToExpense(Expense expense, QString incomeId) {
    const QString now = nowInstant().toIso8601();
    ExpenseDataSource expenses(_context);
    // The receipt copy is awaited before the transaction, which holds no wait.
    Row row = co_await expenses.newRow(std::move(expense), now);

    const std::shared_ptr<Database> db = _context.openDatabase();
    // The tables are made ready first, because the transaction reads the incomes and writes the
    // pending deletes.
    IncomeDataSource::ensureTable(*db);
    ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
    const qint64 expenseId = db->transaction([&] {
        const std::optional<Row> income = db->queryFirst(
            QStringLiteral("SELECT fixed_income_id FROM incomes WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {incomeId});
        // The checks share the transaction with the writes, and a throw from here leaves it before
        // anything has been written.
        if (!income) throw Error(QStringLiteral("entry-conversion-original-missing"));
        if (!income->isNull(QStringLiteral("fixed_income_id"))) throw Error(QStringLiteral("entry-conversion-not-convertible"));
        db->execute(QStringLiteral("UPDATE incomes SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
                    {now, now, incomeId});
        const qint64 id = db->insert(QStringLiteral("expenses"), row);
        // Queued in the same transaction, so the income's deletion is not committed without its
        // cloud delete.
        SyncPushService::recordPendingDeleteRow(*db, QStringLiteral("sync_incomes"), incomeId);
        return id;
    });

    // The row was built before the insert, so it has to be given its new id before it is
    // published.
    row.set(QStringLiteral("id"), expenseId);
    expenses.publishRow(row);
    // An income's id is also its cloud id.
    if (RowPushTarget* target = _context.push()) target->pushDelete(QStringLiteral("incomes"), incomeId, incomeId);
    co_return expenseId;
}

}  // namespace quillet
