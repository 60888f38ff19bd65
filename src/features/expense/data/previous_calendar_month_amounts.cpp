/*
 * Sums the previous month's spending per category in a single pass over the expenses read from the
 * repository. Watching the repository and the data version is what brings a new total after a
 * change.
 */
#include "features/expense/data/previous_calendar_month_amounts.h"

#include "core/shell/shell_providers.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/state/provider_container.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> previousCalendarMonthAmountsProvider{
    [](Ref& ref, CalendarMonthKey key) -> QCoro::Task<QMap<QString, qint64>> {
        const std::shared_ptr<ExpenseRepository> repository = ref.watch(expenseRepositoryProvider);
        ref.watch(expenseDataVersionProvider);
        const QDate monthStart = QDate(key.year, key.month, 1).addMonths(-1);
        const QDateTime start = monthStart.startOfDay();
        // For the key March 2024 monthStart is 1 February with 29 days, so adding 28 gives 29
        // February.
        const QDateTime end(monthStart.addDays(monthStart.daysInMonth() - 1), QTime(23, 59, 59, 999));
        const Result<QList<Expense>> expenses = repository->getByDateRange(start, end);
        QMap<QString, qint64> totals;
        for (const Expense& expense : expenses.valueOr({})) {
            // Skipped before the map is touched, so a category whose expenses are all excluded has
            // no entry rather than a zero.
            if (expense.isExcludedFromBudget) continue;
            // A new category starts at 0. Amounts of 10.9 and 5.9 add 10 and 5, giving 15 and not
            // 16.
            totals[expense.categoryId] += static_cast<qint64>(std::trunc(expense.amount));
        }
        co_return totals;
    },
    QStringLiteral("previousCalendarMonthAmountsProvider")};

}  // namespace quillet
