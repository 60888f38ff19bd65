#include "features/settings/data/expense_data_reset.h"

#include "core/database/database.h"
#include "core/database/worker_connection.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const QStringList& ExpenseDataReset::tables() {
    static const QStringList names{QStringLiteral("expenses"), QStringLiteral("no_spend_days"),
                                   QStringLiteral("monthly_budget_history"), QStringLiteral("streak_history"),
                                   QStringLiteral("user_stats")};
    return names;
}

void ExpenseDataReset::run(Database& database) {
    // The names come from the list above, never from input.
    for (const QString& table : tables()) {
        Database::requireIdentifier(table);
        database.execute(QStringLiteral("DELETE FROM ") + table);
    }
}

QCoro::Task<void> ExpenseDataReset::runOnWorker(std::shared_ptr<Database> database) {
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<void(Database&)> body = [](Database& own) { run(own); };
    // Each DELETE walks its table once: the default cache is enough.
    co_await WorkerConnection::run(std::move(database), std::move(body), WorkerConnection::PageCache::standard);
}

}  // namespace quillet
