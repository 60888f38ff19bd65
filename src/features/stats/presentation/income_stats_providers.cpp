#include "features/stats/presentation/income_stats_providers.h"

#include "core/shell/shell_providers.h"
#include "features/income/data/cycle_income_amounts_provider.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/income_stats_builders.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

QCoro::Task<QList<Income>> readyIncomes(QList<Income> incomes) { co_return incomes; }

}  // namespace

const FutureFamilyProvider<QList<Income>, StatsDateRange> periodIncomesProvider{
    [](Ref& ref, const StatsDateRange& range) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        return readyIncomes(ref.watch(incomeRepositoryProvider)->getByDateRange(range.start, range.end).valueOr({}));
    },
    QStringLiteral("periodIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> previousCalendarMonthIncomeAmountsProvider{
    [](Ref& ref, const CalendarMonthKey& key) -> QCoro::Task<QMap<QString, qint64>> {
        // The month before's incomes as the monthly income body reads them
        // (the same window, so one read serves both); both watched follow
        // the data version.
        const BudgetCycle previous = previousCalendarMonthCycle(key.year, key.month);
        const std::pair<QDateTime, QDateTime> span{previous.start, previous.end};
        ref.watch(cycleIncomeAmountsProvider(span));
        ref.watch(incomeCategoriesProvider);
        return [](ProviderContainer& container, std::pair<QDateTime, QDateTime> span) -> QCoro::Task<QMap<QString, qint64>> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const QList<Income> incomes = co_await container.future(cycleIncomeAmountsProvider(span));
            co_return sumRoundedIncomesByCategory(incomes, categories);
        }(ref.container(), span);
    },
    QStringLiteral("previousCalendarMonthIncomeAmountsProvider"), /*autoDispose=*/true};

const FutureProvider<std::optional<LedgerDateSpan>> incomeDateRangeProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<LedgerDateSpan>> {
        ref.watch(expenseDataVersionProvider);
        // One row at each end of the date index, not every income.
        const std::optional<LedgerDateSpan> span =
            ref.watch(incomeRepositoryProvider)->getDateRange().valueOr(std::nullopt);
        return [](std::optional<LedgerDateSpan> span) -> QCoro::Task<std::optional<LedgerDateSpan>> {
            co_return span;
        }(span);
    },
    QStringLiteral("incomeDateRangeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Income>, StatsDateRange> incomeAmountsInRangeProvider{
    [](Ref& ref, const StatsDateRange& range) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        return readyIncomes(ref.watch(incomeRepositoryProvider)->getAmountsByDateRange(range.start, range.end).valueOr({}));
    },
    QStringLiteral("incomeAmountsInRangeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<StatsChartData, IncomeStatsChartKey> incomeStatsChartDataProvider{
    [](Ref& ref, const IncomeStatsChartKey& key) -> QCoro::Task<StatsChartData> {
        std::shared_ptr<IncomeRepository> incomes = ref.watch(incomeRepositoryProvider);
        ref.watch(incomeCategoriesProvider);
        // A bucket axis takes its span's incomes from a provider of their own,
        // which follows the data version: a change that also reloads the
        // categories then reads the span once, not once per input.
        std::optional<StatsDateRange> span;
        if (key.axis == StatsChartAxis::year) {
            ref.watch(expenseDataVersionProvider);
        } else {
            span = incomeChartReadSpan(key.anchor, key.axis, Clock::current().now());
            if (span) ref.watch(incomeAmountsInRangeProvider(*span));
        }
        return [](ProviderContainer& container, std::shared_ptr<IncomeRepository> incomes, IncomeStatsChartKey key,
                  std::optional<StatsDateRange> span) -> QCoro::Task<StatsChartData> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const QDateTime now = Clock::current().now();
            QList<Income> read;
            if (key.axis == StatsChartAxis::year) {
                read = incomes->getAllAmounts().valueOr({});
            } else {
                if (!span) co_return StatsChartData::empty(key.axis);
                read = co_await container.future(incomeAmountsInRangeProvider(*span));
            }
            co_return incomeStatsChartOfRead(key.anchor, key.axis, categories, read, now, key.unknownLabel);
        }(ref.container(), std::move(incomes), key, span);
    },
    QStringLiteral("incomeStatsChartDataProvider"), /*autoDispose=*/true};

}  // namespace quillet
