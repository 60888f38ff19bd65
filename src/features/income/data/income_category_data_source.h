#pragma once

#include "models/income_category.h"

#include <QList>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseDatabase;

// The personal `income_categories` table. Every write stamps `updated_at`,
// marks the row dirty and hands it (or its deletion) to the push target
// without waiting. Throws what the database throws.
class IncomeCategoryDataSource {
public:
    explicit IncomeCategoryDataSource(ExpenseDatabase& database) : _database(database) {}

    QCoro::Task<QList<IncomeCategory>> getAll();
    // Finds a soft-deleted category too, so old incomes keep its name.
    QCoro::Task<std::optional<IncomeCategory>> getById(QString id);
    // Takes a new random id when the category has none, and the next sort
    // order whatever it carries; gives the id.
    QCoro::Task<QString> insert(IncomeCategory category);
    // The number of live rows changed.
    QCoro::Task<int> update(IncomeCategory category);
    // The tombstone is queued with the deletion, so a push lost with the
    // process is sent by the next synchronisation.
    QCoro::Task<int> softDelete(QString id);
    QCoro::Task<int> countIncomesUsing(QString id);
    // The open connection's write mark of the table (every writer of it,
    // the synchronisation's pull and the sign-out purge too, goes through
    // that connection); none before it is open.
    std::optional<quint64> writeMark() const;

private:
    ExpenseDatabase& _database;
};

}  // namespace quillet
