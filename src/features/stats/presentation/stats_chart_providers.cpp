/*
 * Supplies the personal expense chart through two providers that share personalChartData(). One
 * passes no known buckets; the other first takes the sums it can from the month's snapshot and
 * hands them over, so the service need not read those again. personalChartData() does its watching
 * up front, then returns a coroutine that awaits the service and turns a failed result into a
 * thrown error.
 */
#include "features/stats/presentation/stats_chart_providers.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

const Provider<StatsChartService> statsChartServiceProvider{
    [](Ref& ref) { return std::make_shared<StatsChartService>(ref.watch(personalLedgerStatsSourceProvider)); },
    QStringLiteral("statsChartServiceProvider")};

namespace {

// The personal chart of a key, with the buckets a caller holds.
QCoro::Task<StatsChartData> personalChartData(Ref& ref, const StatsChartKey& key, QList<HeldBucketSums> held) {
    // Not a coroutine itself: every watch happens before the task is created, and ref and key are
    // not used after the return.
    ref.watch(expenseDataVersionProvider);
    std::shared_ptr<StatsChartService> service = ref.watch(statsChartServiceProvider);
    // Read once, so the whole chart is built against a single instant.
    const QDateTime now = Clock::current().now();
    std::optional<QDateTime> firstDataDate;
    std::optional<QDateTime> lastDataDate;
    if (key.axis == StatsChartAxis::year) {
        // No span (or no readable one) leaves the chart at the current year.
        const Result<std::optional<ExpenseDateRange>> span = ref.watch(expenseRepositoryProvider)->getExpenseDateRange();
        if (span.isSuccess() && span.value()) {
            firstDataDate = span.value()->minDate;
            lastDataDate = span.value()->maxDate;
        }
    }
    // Takes its inputs by value, since the coroutine may outlive the caller's references.
    return [](std::shared_ptr<StatsChartService> service, StatsChartKey key, std::optional<QDateTime> first,
              std::optional<QDateTime> last, QDateTime now, QList<HeldBucketSums> held) -> QCoro::Task<StatsChartData> {
        QCoro::Task<Result<StatsChartData>> reading = service->getChartData(key.anchor, key.axis, first, last, now, std::move(held));
        const Result<StatsChartData> chart = co_await std::move(reading);
        if (chart.isFailure()) throw Error(chart.message());
        co_return chart.value();
    }(std::move(service), key, firstDataDate, lastDataDate, now, std::move(held));
}

}  // namespace

const FutureFamilyProvider<StatsChartData, StatsChartKey> statsChartDataProvider{
    [](Ref& ref, const StatsChartKey& key) -> QCoro::Task<StatsChartData> { return personalChartData(ref, key, {}); },
    QStringLiteral("statsChartDataProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<StatsChartData, MonthlyStatsChartKey> monthlyStatsChartDataProvider{
    [](Ref& ref, const MonthlyStatsChartKey& key) -> QCoro::Task<StatsChartData> {
        const int version = ref.watch(expenseDataVersionProvider);
        QList<HeldBucketSums> held;
        // Without a usable snapshot the list stays empty and the chart is read in full.
        if (const std::shared_ptr<const MonthlyExpenseFigures> figures =
                heldMonthlyExpenseFigures(ref, key.month, version, ref.watch(expenseRepositoryProvider))) {
            // The snapshot's own month first, then the month before. A month without sums is left
            // out, so zero to two buckets are held.
            for (const bool previousMonth : {false, true})
                if (std::optional<HeldBucketSums> sums = figures->rows.value().countedCategorySums(previousMonth))
                    held.append(std::move(*sums));
        }
        return personalChartData(ref, key.chart, std::move(held));
    },
    QStringLiteral("monthlyStatsChartDataProvider"), /*autoDispose=*/true};

}  // namespace quillet
