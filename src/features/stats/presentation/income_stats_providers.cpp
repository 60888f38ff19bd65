#include "features/stats/presentation/income_stats_providers.h"

#include "core/shell/shell_providers.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/domain/previous_calendar_month.h"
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
        ref.watch(expenseDataVersionProvider);
        std::shared_ptr<IncomeRepository> incomes = ref.watch(incomeRepositoryProvider);
        ref.watch(incomeCategoriesProvider);
        return [](ProviderContainer& container, std::shared_ptr<IncomeRepository> incomes,
                  CalendarMonthKey key) -> QCoro::Task<QMap<QString, qint64>> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const StatsDateRange month = previousCalendarMonth(key.year, key.month);
            const Result<QList<Income>> read = incomes->getByDateRange(month.start, month.end);
            if (read.isFailure()) co_return QMap<QString, qint64>{};
            co_return sumRoundedIncomesByCategory(read.value(), categories);
        }(ref.container(), std::move(incomes), key);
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

const FutureFamilyProvider<StatsChartData, IncomeStatsChartKey> incomeStatsChartDataProvider{
    [](Ref& ref, const IncomeStatsChartKey& key) -> QCoro::Task<StatsChartData> {
        ref.watch(expenseDataVersionProvider);
        std::shared_ptr<IncomeRepository> incomes = ref.watch(incomeRepositoryProvider);
        ref.watch(incomeCategoriesProvider);
        return [](ProviderContainer& container, std::shared_ptr<IncomeRepository> incomes,
                  IncomeStatsChartKey key) -> QCoro::Task<StatsChartData> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const QDateTime now = Clock::current().now();
            QList<Income> read;
            if (key.axis == StatsChartAxis::year) {
                read = incomes->getAllAmounts().valueOr({});
            } else {
                const std::optional<StatsDateRange> span = incomeChartReadSpan(key.anchor, key.axis, now);
                if (!span) co_return StatsChartData::empty(key.axis);
                read = incomes->getAmountsByDateRange(span->start, span->end).valueOr({});
            }
            co_return incomeStatsChartOfRead(key.anchor, key.axis, categories, read, now, key.unknownLabel);
        }(ref.container(), std::move(incomes), key);
    },
    QStringLiteral("incomeStatsChartDataProvider"), /*autoDispose=*/true};

}  // namespace quillet
