#pragma once

#include "features/expense/data/expense_store_context.h"
#include "models/fixed_expense.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The personal table `fixed_expenses` on the shared connection. Synchronous
// like the expense store; database errors and malformed rows are thrown (the
// repository turns them into Failures).
//
// Inserts and updates stamp `updated_at` and set `is_dirty`, so that a push
// lost with the process is sent by the next synchronisation and a pull does
// not overwrite an edit the backend never saw; the push clears the flag.
class FixedExpenseDataSource {
public:
    explicit FixedExpenseDataSource(ExpenseStoreContext context = {}) : _context(std::move(context)) {}

    // Active live templates, earliest payment day first.
    QList<FixedExpense> getActiveOnly();
    // Every live template, newest first.
    QList<FixedExpense> getAll();
    // The live templates that read as switched off, newest first.
    QList<FixedExpense> getInactiveOnly();
    std::optional<FixedExpense> getById(const QString& id);
    // Always 1; the row is pushed without waiting.
    int insert(const FixedExpense& fixedExpense);
    // The number of live rows changed. A deleted or absent template is
    // neither written nor pushed, so it never comes back to life upstream.
    int update(const FixedExpense& fixedExpense);
    // The soft delete: the number of live rows deleted. The deletion is
    // pushed either way (a repeated one is harmless upstream).
    int remove(const QString& id);

private:
    // The templates matching `filter`, an SQL condition and order of this file's own.
    QList<FixedExpense> read(const QString& filter, const QVariantList& values = {});
    Row dirtyRow(const FixedExpense& fixedExpense) const;

    ExpenseStoreContext _context;
};

}  // namespace quillet
