/*
 * Computes the weeks of a month for the personal ledger or a shared one. Both paths end in
 * buildWeeklyExpenseData(), which gets its rows through a fetch function, so they differ in where
 * the rows come from. For the personal ledger the ledger provider forwards the personal provider's
 * value instead of building the weeks again.
 */
#include "features/stats/presentation/weekly_expense_data_providers.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// Wraps rows that are already read in a task, because the fetch function must return one.
QCoro::Task<Result<QList<DaySpendingEntry>>> readyDaySpending(Result<QList<DaySpendingEntry>> rows) { co_return rows; }

QCoro::Task<QList<WeeklyExpenseData>> personalWeeklyExpenses(QDateTime month, std::shared_ptr<ExpenseRepository> expenses,
                                                             QLocale locale) {
    // The fetch holds its own share of the repository, so the store lives as long as the fetch
    // does.
    WeeklyExpenseFetch fetch = [expenses](QDateTime first, QDateTime last) {
        return readyDaySpending(expenses->getDaySpending(first, last));
    };
    co_return co_await buildWeeklyExpenseData(month, std::move(fetch), locale);
}

QCoro::Task<QList<WeeklyExpenseData>> personalWeeksOfLedger(ProviderContainer& container, QDateTime month) {
    QList<WeeklyExpenseData> weeks = co_await container.future(weeklyExpenseDataProvider(month));
    co_return weeks;
}

QCoro::Task<QList<WeeklyExpenseData>> sharedWeeklyExpenses(ProviderContainer& container, LedgerRef ledger, QDateTime month,
                                                           QLocale locale) {
    // An exception from creating the source leaves through this wait and fails the whole task.
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(ledgerStatsSourceProvider(ledger));
    WeeklyExpenseFetch fetch = [source](QDateTime first, QDateTime last) { return source->getDaySpending(first, last); };
    co_return co_await buildWeeklyExpenseData(month, std::move(fetch), locale);
}

}  // namespace

const FutureFamilyProvider<QList<WeeklyExpenseData>, QDateTime> weeklyExpenseDataProvider{
    [](Ref& ref, const QDateTime& month) -> QCoro::Task<QList<WeeklyExpenseData>> {
        ref.watch(expenseDataVersionProvider);
        // Watching the locale rebuilds the weeks when the language changes.
        return personalWeeklyExpenses(month, ref.watch(expenseRepositoryProvider), ref.watch(appLocaleProvider));
    },
    QStringLiteral("weeklyExpenseDataProvider")};

const FutureFamilyProvider<QList<WeeklyExpenseData>, LedgerWeeklyExpenseKey> ledgerWeeklyExpenseDataProvider{
    [](Ref& ref, const LedgerWeeklyExpenseKey& key) -> QCoro::Task<QList<WeeklyExpenseData>> {
        if (!key.ledger.isShared()) {
            // Brings the data version and locale along, since the personal provider watches both;
            // watching them here as well would be redundant.
            ref.watch(weeklyExpenseDataProvider(key.month));
            return personalWeeksOfLedger(ref.container(), key.month);
        }
        ref.watch(expenseDataVersionProvider);
        // Ties this value to the source, which sharedWeeklyExpenses() then awaits through the
        // container.
        ref.watch(ledgerStatsSourceProvider(key.ledger));
        return sharedWeeklyExpenses(ref.container(), key.ledger, key.month, ref.watch(appLocaleProvider));
    },
    QStringLiteral("ledgerWeeklyExpenseDataProvider"), /*autoDispose=*/true};

}  // namespace quillet
