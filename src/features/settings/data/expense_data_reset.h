#pragma once

#include <QStringList>

namespace quillet {

class Database;

// Empties the personal expense data on this machine only: the expenses and
// the records derived from them. Incomes, categories and budgets stay, and
// nothing is queued for the backend, which keeps its rows.
class ExpenseDataReset {
public:
    // In the order they are emptied.
    static const QStringList& tables();
    // One statement a table, without a transaction: what was emptied before
    // a failing statement stays empty. Throws the statement's error.
    static void run(Database& database);
};

}  // namespace quillet
