#include "features/spreadsheet/data/personal_import_undo.h"

#include "base/error.h"
#include "core/database/database.h"
#include "core/database/worker_connection.h"
#include "data/expense_database.h"
#include "features/expense/data/expense_data_source.h"
#include "features/income/data/income_data_source.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<int> PersonalImportUndo::run(ImportResult result) {
    if (result.importedExpenseIds.isEmpty() && result.importedIncomeIds.isEmpty()) co_return 0;
    const std::shared_ptr<Database> shared = co_await ExpenseDatabase::instance().database();
    if (!shared) throw Error(QStringLiteral("the local database is not open"));
    int removed = 0;
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<void(Database&)> body = [&removed, expenseIds = result.importedExpenseIds,
                                           incomeIds = result.importedIncomeIds](Database& own) {
        // No push target: the undo pushes nothing, the next synchronisation
        // sends the queued deletions.
        const ExpenseStoreContext context = ExpenseStoreContext::ofConnection(own);
        ExpenseDataSource expenses(context);
        IncomeDataSource incomes(context);
        // Immediate: the write lock is taken (waiting out the window's
        // connection) before the first read. A deferred transaction reads
        // the schema first, and a read that must then become a write while
        // the other connection writes fails at once, without the busy wait.
        own.transaction(
            [&] {
                int count = 0;
                if (!expenseIds.isEmpty()) count += expenses.deleteAllByIdsForImportUndo(expenseIds);
                if (!incomeIds.isEmpty()) count += incomes.deleteAllByIdsForImportUndo(incomeIds);
                removed = count;
            },
            Database::TransactionKind::Immediate);
    };
    co_await WorkerConnection::run(shared, std::move(body));
    co_return removed;
}

}  // namespace quillet
