/*
 * Computes the personal income figures of the statistics screens as cached entries keyed by range,
 * month or chart. A provider declares its watches while it has the Ref; where it must await
 * others, a coroutine gets the container and its inputs by value. Bucket charts flow from the
 * store through a span read and sums by month into the chart, and both middle steps reuse their
 * last result after a data change. The monthly figures are cut from the same kind of span read
 * where it covers them. A failed store read ends as an empty value.
 */
#include "features/stats/presentation/income_stats_providers.h"

#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/income/data/cycle_income_amounts_provider.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/income_chart_run_sums.h"
#include "features/stats/domain/income_span_amounts.h"
#include "features/stats/domain/income_stats_builders.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <array>

namespace quillet {

namespace {

// Wraps a list that has already been read in a task, for a provider that has nothing to await.
QCoro::Task<QList<Income>> readyIncomes(QList<Income> incomes) { co_return incomes; }

// A span's incomes as the store reads them (none when the read failed: the
// months taken out of it must know a failure from an empty span). A read
// after a data change keeps the months of the last one that no write reached.
const FutureFamilyProvider<std::shared_ptr<const IncomeSpanAmounts>, StatsDateRange> incomeAmountsReadProvider{
    [](Ref& ref, const StatsDateRange& range) -> QCoro::Task<std::shared_ptr<const IncomeSpanAmounts>> {
        // Reruns the read after any data change; readAgain below then decides what can be kept.
        ref.watch(expenseDataVersionProvider);
        const std::shared_ptr<IncomeRepository> store = ref.watch(incomeRepositoryProvider);
        // While it reloads, the entry still holds its last read.
        const AsyncValue<std::shared_ptr<const IncomeSpanAmounts>> last = ref.read(incomeAmountsReadProvider(range));
        // The entry's own value is taken with read, not watch, so that it does not depend on
        // itself. Without an earlier value, or with a null one, the whole span is read; otherwise
        // the earlier amounts are handed on for reuse.
        auto read = std::make_shared<const IncomeSpanAmounts>(last.hasValue() && *last ? IncomeSpanAmounts::readAgain(store, range, **last)
                                                                                      : IncomeSpanAmounts::read(store, range));
        // The pointer is a parameter, not a capture: parameters are moved into the coroutine's
        // frame, while captures would live in the lambda object, which is gone after this
        // statement.
        return [](std::shared_ptr<const IncomeSpanAmounts> read) -> QCoro::Task<std::shared_ptr<const IncomeSpanAmounts>> {
            co_return read;
        }(std::move(read));
    },
    QStringLiteral("incomeAmountsReadProvider"), /*autoDispose=*/true};

// The whole local days of a cycle, the window cycleIncomeAmountsProvider reads.
StatsDateRange wholeDaysOf(const BudgetCycle& cycle) {
    // The times of day are dropped: a cycle from 1 March 09:00 to 31 March 10:00 gives the start
    // of 1 March to the end of 31 March.
    return {calendar::startOfDay(cycle.start.date()), calendar::endOfDay(cycle.end.date())};
}

// Compares instants, and equal ends count as covered. A span from 1 January to 31 December covers
// that year's March but not the December before it.
bool spanCovers(const StatsDateRange& span, const StatsDateRange& days) {
    return span.start.toMSecsSinceEpoch() <= days.start.toMSecsSinceEpoch() &&
           days.end.toMSecsSinceEpoch() <= span.end.toMSecsSinceEpoch();
}

}  // namespace

const FutureFamilyProvider<QList<Income>, StatsDateRange> periodIncomesProvider{
    [](Ref& ref, const StatsDateRange& range) -> QCoro::Task<QList<Income>> {
        ref.watch(expenseDataVersionProvider);
        // The range's own times of day bound the read, with no widening to whole days. The store
        // is read before the task is made, and a failure gives the same empty list as a range
        // without incomes.
        return readyIncomes(ref.watch(incomeRepositoryProvider)->getByDateRange(range.start, range.end).valueOr({}));
    },
    QStringLiteral("periodIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> previousCalendarMonthIncomeAmountsProvider{
    [](Ref& ref, const CalendarMonthKey& key) -> QCoro::Task<QMap<QString, qint64>> {
        // The month before's incomes as the monthly income body reads them
        // (the same window, so one read serves both); both watched follow
        // the data version.
        const BudgetCycle previous = previousCalendarMonthCycle(key.year, key.month);
        // The pair is the family key, so it must hold exactly the previous cycle's start and end
        // to meet the entry that others use.
        const std::pair<QDateTime, QDateTime> span{previous.start, previous.end};
        ref.watch(cycleIncomeAmountsProvider(span));
        ref.watch(incomeCategoriesProvider);
        return [](ProviderContainer& container, std::pair<QDateTime, QDateTime> span) -> QCoro::Task<QMap<QString, qint64>> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const QList<Income> incomes = co_await container.future(cycleIncomeAmountsProvider(span));
            // Rounding comes before adding, so two incomes of 10.4 in one category give 20, where
            // rounding their sum of 20.8 would give 21.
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
        // The span is already read here. None stands both for a store without incomes and for a
        // failed read, so a caller cannot tell them apart.
        return [](std::optional<LedgerDateSpan> span) -> QCoro::Task<std::optional<LedgerDateSpan>> {
            co_return span;
        }(span);
    },
    QStringLiteral("incomeDateRangeProvider"), /*autoDispose=*/true};

namespace {

// A bucket axis's chart summed by month of its span's read: after a data
// change only the months the read did not keep are summed again.
const FutureFamilyProvider<std::shared_ptr<const IncomeChartRunSums>, IncomeStatsChartKey> incomeChartRunSumsProvider{
    [](Ref& ref, const IncomeStatsChartKey& key) -> QCoro::Task<std::shared_ptr<const IncomeChartRunSums>> {
        ref.watch(incomeCategoriesProvider);
        // The span is worked out once and passed on to the coroutine, so the entry awaited there
        // is the one watched here, even if the clock moves past midnight in between.
        const std::optional<StatsDateRange> span = incomeChartReadSpan(key.anchor, key.axis, Clock::current().now());
        if (span) ref.watch(incomeAmountsReadProvider(*span));
        // While it reloads, the entry still holds its last sums.
        const AsyncValue<std::shared_ptr<const IncomeChartRunSums>> last = ref.read(incomeChartRunSumsProvider(key));
        // Null on the first load, when there are no sums to build on.
        std::shared_ptr<const IncomeChartRunSums> earlier = last.hasValue() ? *last : nullptr;
        // The coroutine owns the earlier sums through its shared pointer, which keeps the raw
        // pointer given to sum valid even after the entry drops its old value.
        return [](ProviderContainer& container, IncomeStatsChartKey key, std::optional<StatsDateRange> span,
                  std::shared_ptr<const IncomeChartRunSums> earlier) -> QCoro::Task<std::shared_ptr<const IncomeChartRunSums>> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            std::vector<QList<Income>> runs;
            // Without a span the runs stay empty and the sums are built from no incomes.
            if (span) {
                const FutureProvider<std::shared_ptr<const IncomeSpanAmounts>>& read = incomeAmountsReadProvider(*span);
                const std::shared_ptr<const IncomeSpanAmounts> amounts = co_await container.future(read);
                // The pointer needs no null check: incomeAmountsReadProvider makes an object even
                // when its read failed.
                runs = amounts->runs();
            }
            const QDateTime now = Clock::current().now();
            // The earlier sums go in last, so that months whose runs were kept need not be added
            // up again.
            co_return IncomeChartRunSums::sum(key.anchor, key.axis, categories, runs, now, key.unknownLabel, std::nullopt, std::nullopt,
                                              earlier.get());
        }(ref.container(), key, span, std::move(earlier));
    },
    QStringLiteral("incomeChartRunSumsProvider"), /*autoDispose=*/true};

}  // namespace

const FutureFamilyProvider<StatsChartData, IncomeStatsChartKey> incomeStatsChartDataProvider{
    [](Ref& ref, const IncomeStatsChartKey& key) -> QCoro::Task<StatsChartData> {
        // A bucket axis takes its span's incomes from a provider of their own,
        // which follows the data version: a change that also reloads the
        // categories then reads the span once, not once per input.
        std::shared_ptr<IncomeRepository> incomes;
        // Stays empty on the year axis, which reads all incomes and so has no span.
        std::optional<StatsDateRange> span;
        // The year axis bypasses the sums by month, so it must itself watch the store, the
        // categories and the data version that the other axes follow through
        // incomeChartRunSumsProvider.
        if (key.axis == StatsChartAxis::year) {
            incomes = ref.watch(incomeRepositoryProvider);
            ref.watch(incomeCategoriesProvider);
            ref.watch(expenseDataVersionProvider);
        } else {
            // No span means there is nothing to read: no sums are watched, and the coroutine
            // answers with an empty chart.
            span = incomeChartReadSpan(key.anchor, key.axis, Clock::current().now());
            if (span) ref.watch(incomeChartRunSumsProvider(key));
        }
        return [](ProviderContainer& container, std::shared_ptr<IncomeRepository> incomes, IncomeStatsChartKey key,
                  std::optional<StatsDateRange> span) -> QCoro::Task<StatsChartData> {
            if (key.axis == StatsChartAxis::year) {
                const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
                const QDateTime now = Clock::current().now();
                // The store is held by the coroutine's own shared pointer, since the categories
                // were awaited first. A failed read is charted as no incomes.
                const QList<Income> read = incomes->getAllAmounts().valueOr({});
                co_return incomeStatsChartOfRead(key.anchor, key.axis, categories, read, now, key.unknownLabel);
            }
            if (!span) co_return StatsChartData::empty(key.axis);
            // Asks for the same key that was watched above, so the chart is taken from that
            // entry's sums rather than from a second summing.
            const FutureProvider<std::shared_ptr<const IncomeChartRunSums>>& summed = incomeChartRunSumsProvider(key);
            const std::shared_ptr<const IncomeChartRunSums> sums = co_await container.future(summed);
            co_return sums->chart();
        }(ref.container(), std::move(incomes), key, span);
    },
    QStringLiteral("incomeStatsChartDataProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<MonthlyIncomeAmounts, CalendarMonthKey> monthlyIncomeAmountsProvider{
    [](Ref& ref, const CalendarMonthKey& key) -> QCoro::Task<MonthlyIncomeAmounts> {
        // Index 0 is the key's month and index 1 the month before; the result below is filled in
        // that order.
        const std::array<StatsDateRange, 2> months{wholeDaysOf(calendarMonthCycle(key.year, key.month)),
                                                   wholeDaysOf(previousCalendarMonthCycle(key.year, key.month))};
        // The span the year's month chart reads, at the chart's anchor.
        std::optional<StatsDateRange> chartSpan =
            incomeChartReadSpan(calendar::startOfDay(QDate(key.year, 1, 1)), StatsChartAxis::month, Clock::current().now());
        // The wide read is worth keeping if it covers at least one month. For a January the year's
        // span can hold January but not the December before, so the span stays and only December
        // is read on its own. If it covers neither, both months are read singly.
        if (chartSpan && !spanCovers(*chartSpan, months[0]) && !spanCovers(*chartSpan, months[1])) chartSpan.reset();
        // Watched in either case, because even with a wide read a month may have to be read on its
        // own.
        std::shared_ptr<IncomeRepository> incomes = ref.watch(incomeRepositoryProvider);
        // The chart's read follows the data version itself.
        if (chartSpan) ref.watch(incomeAmountsReadProvider(*chartSpan));
        else ref.watch(expenseDataVersionProvider);
        return [](ProviderContainer& container, std::shared_ptr<IncomeRepository> incomes, std::optional<StatsDateRange> chartSpan,
                  std::array<StatsDateRange, 2> months) -> QCoro::Task<MonthlyIncomeAmounts> {
            std::shared_ptr<const IncomeSpanAmounts> wide;
            if (chartSpan) {
                const FutureProvider<std::shared_ptr<const IncomeSpanAmounts>>& read = incomeAmountsReadProvider(*chartSpan);
                wide = co_await container.future(read);
            }
            const auto monthOf = [&](const StatsDateRange& days) {
                // Each month is decided separately. A failed wide read has no months, which sends
                // the month to its own read instead of passing the failure off as a month without
                // incomes; a wide read that is merely empty is still used.
                if (wide && wide->months && spanCovers(*chartSpan, days))
                    return wide->within(days.start.toMSecsSinceEpoch(), days.end.toMSecsSinceEpoch());
                // The last resort: if this read fails too, the month is shown as empty.
                return incomes->getAmountsByDateRange(days.start, days.end).valueOr({});
            };
            MonthlyIncomeAmounts amounts{monthOf(months[0]), monthOf(months[1])};
            co_return amounts;
        }(ref.container(), std::move(incomes), chartSpan, months);
    },
    QStringLiteral("monthlyIncomeAmountsProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QString, qint64>, CalendarMonthKey> monthlyPreviousIncomeAmountsProvider{
    [](Ref& ref, const CalendarMonthKey& key) -> QCoro::Task<QMap<QString, qint64>> {
        // Follows data changes through the monthly amounts, so no data version is watched here.
        ref.watch(monthlyIncomeAmountsProvider(key));
        ref.watch(incomeCategoriesProvider);
        return [](ProviderContainer& container, CalendarMonthKey key) -> QCoro::Task<QMap<QString, qint64>> {
            const QList<IncomeCategory> categories = co_await container.future(incomeCategoriesProvider);
            const FutureProvider<MonthlyIncomeAmounts>& months = monthlyIncomeAmountsProvider(key);
            const MonthlyIncomeAmounts amounts = co_await container.future(months);
            // Sums the previous list the body already holds, without reading the store again, and
            // with the same rounding as previousCalendarMonthIncomeAmountsProvider.
            co_return sumRoundedIncomesByCategory(amounts.previous, categories);
        }(ref.container(), key);
    },
    QStringLiteral("monthlyPreviousIncomeAmountsProvider"), /*autoDispose=*/true};

}  // namespace quillet
