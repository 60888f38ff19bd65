#pragma once

#include <QStringList>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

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
    // run on a connection of its own in a worker thread (WorkerConnection):
    // emptying a hundred thousand expenses held the window for a fifth of a
    // second. Throws, when awaited, the statement's error.
    static QCoro::Task<void> runOnWorker(std::shared_ptr<Database> database);
};

}  // namespace quillet
