#include "features/expense/data/expense_repository_impl.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "base/error.h"
#include "data/expense_database.h"
#include "models/ledger_sort.h"
#include "platform/state/provider_container.h"

#include <algorithm>

namespace quillet {

const Provider<ExpenseRepository> expenseRepositoryProvider{
    [](Ref&) -> std::shared_ptr<ExpenseRepository> { return std::make_shared<ExpenseRepositoryImpl>(); },
    QStringLiteral("expenseRepositoryProvider")};

Result<QList<Expense>> ExpenseRepositoryImpl::getByDateRange(const QDateTime& start, const QDateTime& end) {
    try {
        const std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
        if (!database) throw Error(QStringLiteral("the local database is not open"));
        const qint64 from = start.date().startOfDay().toMSecsSinceEpoch();
        const qint64 until = end.date().addDays(1).startOfDay().toMSecsSinceEpoch();
        Statement statement = database->prepare(QStringLiteral(
            "SELECT * FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ? ORDER BY date DESC"));
        statement.bindAll({from, until});
        QList<Expense> expenses;
        while (statement.step()) expenses.append(Expense::fromMap(statement.row()));
        std::stable_sort(expenses.begin(), expenses.end(),
                         [](const Expense& a, const Expense& b) { return compareExpenseByDateDesc(a, b) < 0; });
        return Success<QList<Expense>>{std::move(expenses)};
    } catch (...) {
        return failureFromCurrent(QStringLiteral("Failed to fetch expenses by date range: "));
    }
}

}  // namespace quillet
