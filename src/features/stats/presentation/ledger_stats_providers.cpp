/*
 * Answers the statistics questions for either kind of ledger behind one set of providers. For the
 * personal ledger most of them forward the matching personal provider, so both show one value. For
 * a shared ledger they watch the data version and the ledger's source, then a coroutine awaits
 * that source and queries it. Watches are declared before the coroutine starts, because it gets
 * the container and not the Ref. A failed query is treated in two ways: the expense chart, cycle
 * incomes, period summary and daily trend fail with it, while the other figures fall back to an
 * empty value.
 */
#include "features/stats/presentation/ledger_stats_providers.h"

#include "base/error.h"
#include "features/expense/data/previous_calendar_month_amounts.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/cycle_income_providers.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "features/stats/domain/previous_calendar_month.h"
#include "features/stats/domain/stats_chart_service.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "features/stats/presentation/period_ledger_summary_provider.h"
#include "features/stats/presentation/stats_chart_providers.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

using LedgerSourceProvider = FutureProvider<std::shared_ptr<LedgerStatsSource>>;

// Awaits the provider's value and hands on a copy; an error thrown by the await ends this task
// too, so the caller's entry fails as the awaited one did.
template <typename T>
QCoro::Task<T> ledgerSettledValue(ProviderContainer& container, const FutureProvider<T>& provider) {
    T value = co_await container.future(provider);
    co_return value;
}

// The personal ledger's answer is the personal state object's own: watched,
// so each of its changes (loading, value, error) reaches this one.
template <typename T>
QCoro::Task<T> personalLedgerAnswer(Ref& ref, const FutureProvider<T>& personal) {
    // The type T ties the two together: a personal provider can be forwarded only if its value
    // type is the ledger provider's own.
    ref.watch(personal);
    return ledgerSettledValue(ref.container(), personal);
}

// The start of every shared answer: any data change recomputes it, and so
// does a new source of the ledger.
const LedgerSourceProvider& watchSharedLedgerSource(Ref& ref, const LedgerRef& ledger) {
    // The source object can stay the same while the data behind it changes, so watching the source
    // alone would not be enough.
    ref.watch(expenseDataVersionProvider);
    // Callers keep this reference across suspensions of their coroutines, so it must name the
    // provider held by the family and not a local copy.
    const LedgerSourceProvider& source = ledgerStatsSourceProvider(ledger);
    ref.watch(source);
    return source;
}

// Turns a failed result into an exception. Thrown inside a coroutine, it ends the task with an
// error instead of a value that looks like real data.
template <typename T>
T valueOrThrow(const Result<T>& result) {
    if (result.isFailure()) throw Error(result.message());
    return result.value();
}

// The key is taken by value because the coroutine goes on after the provider's function, and the
// reference it was given, have ended.
QCoro::Task<StatsChartData> sharedLedgerChartData(ProviderContainer& container, const LedgerSourceProvider& sources,
                                                  LedgerChartKey key) {
    // The local shared pointer keeps this source alive through the awaits below, even if the
    // provider moves on to a new one meanwhile.
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    const QDateTime now = Clock::current().now();
    std::optional<QDateTime> firstDataDate;
    std::optional<QDateTime> lastDataDate;
    // Only the year axis is given the dates of the first and last expense. If they cannot be read,
    // or there are no expenses, both stay unset and the chart is still asked for.
    if (key.axis == StatsChartAxis::year) {
        const Result<std::optional<LedgerDateSpan>> span = co_await source->getExpenseDateRange();
        if (span.isSuccess() && span.value()) {
            firstDataDate = span.value()->minDate;
            lastDataDate = span.value()->maxDate;
        }
    }
    // The service lives in the coroutine's frame, so it outlasts the await on its own call.
    StatsChartService service(source);
    const Result<StatsChartData> chart = co_await service.getChartData(key.anchor, key.axis, firstDataDate, lastDataDate, now);
    // A failed chart becomes an error, not an empty chart that would read as no spending.
    co_return valueOrThrow(chart);
}

QCoro::Task<StatsChartData> sharedLedgerIncomeChartData(ProviderContainer& container, const LedgerSourceProvider& sources,
                                                        LedgerIncomeChartKey key) {
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    // Awaited as a ledger provider of its own, which gives an empty list when the categories
    // cannot be queried.
    const QList<IncomeCategory> categories = co_await container.future(ledgerIncomeCategoriesProvider(key.ledger));
    const QDateTime now = Clock::current().now();
    QList<Income> incomes;
    // The year axis takes all incomes; the other axes read just the span their buckets need, at
    // the same now that the chart is built with.
    if (key.axis == StatsChartAxis::year) {
        incomes = (co_await source->getAllIncomes()).valueOr({});
    } else {
        const std::optional<StatsDateRange> span = incomeChartReadSpan(key.anchor, key.axis, now);
        // Without a span there is nothing to query, so the source is not asked at all.
        if (!span) co_return StatsChartData::empty(key.axis);
        // Unlike the expense chart, a failed income read is drawn as a chart without incomes, as
        // the personal income chart does.
        incomes = (co_await source->getIncomesByDateRange(span->start, span->end)).valueOr({});
    }
    co_return incomeStatsChartOfRead(key.anchor, key.axis, categories, incomes, now, key.unknownLabel);
}

// A plain read of the shared source, with the fallback for a failure.
template <typename T, typename Read>
QCoro::Task<T> sharedLedgerRead(ProviderContainer& container, const LedgerSourceProvider& sources, Read read, T fallback) {
    // The source stays owned here while read works on a plain reference to it, until the answer
    // has arrived.
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    const Result<T> answer = co_await read(*source);
    // The fallback covers a failed answer only; an error while getting the source itself has
    // already left this coroutine at the first await.
    co_return answer.isSuccess() ? answer.value() : fallback;
}

QCoro::Task<QList<Income>> sharedLedgerCycleIncomes(ProviderContainer& container, const LedgerSourceProvider& sources,
                                                    BudgetCycle cycle) {
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    // Widens the cycle to whole local days. Converting first matters for an instant held in UTC:
    // 31 March 16:00 UTC is 1 April at UTC+9, and taking the date without converting would end the
    // read a day early.
    const Result<QList<Income>> incomes = co_await source->getIncomesByDateRange(
        calendar::startOfDay(cycle.start.toLocalTime().date()), calendar::endOfDay(cycle.end.toLocalTime().date()));
    // A failed read is an error here, so it cannot be taken for a cycle without incomes.
    co_return valueOrThrow(incomes);
}

// Unlike the personal summary, a shared summary whose incomes cannot be read
// fails: its income total would be a guess.
QCoro::Task<PeriodLedgerSummary> sharedLedgerPeriodSummary(ProviderContainer& container,
                                                           const LedgerSourceProvider& sources, StatsDateRange range) {
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    // The two reads run one after the other over the same range, with its times of day as given.
    // If the expenses fail, the incomes are not asked for.
    const QList<Expense> expenses = valueOrThrow(co_await source->getExpensesByDateRange(range.start, range.end));
    const QList<Income> incomes = valueOrThrow(co_await source->getIncomesByDateRange(range.start, range.end));
    co_return buildPeriodLedgerSummary(expenses, incomes, range);
}

// As the personal map: budget-counted expenses only, each cut toward zero.
QCoro::Task<QMap<QString, qint64>> sharedLedgerPreviousMonthAmounts(ProviderContainer& container,
                                                                    const LedgerSourceProvider& sources,
                                                                    LedgerYearMonthKey key) {
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    const StatsDateRange month = previousCalendarMonth(key.year, key.month);
    const Result<QList<Expense>> expenses = co_await source->getExpensesByDateRange(month.start, month.end);
    QMap<QString, qint64> totals;
    // A failed read leaves the map empty, just as a month without expenses does.
    for (const Expense& expense : expenses.valueOr({})) {
        if (expense.isExcludedFromBudget) continue;
        // The cut is made per expense: two of 10.9 in one category add up to 20, not 21, and -10.9
        // counts as -10. The first expense of a category creates its entry at zero, so a category
        // with nothing but 0.5 is present with 0.
        totals[expense.categoryId] += static_cast<qint64>(std::trunc(expense.amount));
    }
    co_return totals;
}

QCoro::Task<QMap<QString, qint64>> sharedLedgerPreviousMonthIncomeAmounts(ProviderContainer& container,
                                                                          const LedgerSourceProvider& sources,
                                                                          LedgerYearMonthKey key) {
    std::shared_ptr<LedgerStatsSource> source = co_await container.future(sources);
    // Needed to sort the incomes by category key; the provider watches the same entry, so a
    // category change leads to a new sum.
    const QList<IncomeCategory> categories = co_await container.future(ledgerIncomeCategoriesProvider(key.ledger));
    const StatsDateRange month = previousCalendarMonth(key.year, key.month);
    const Result<QList<Income>> incomes = co_await source->getIncomesByDateRange(month.start, month.end);
    // An unreadable month gives no entries, the same answer as a month without incomes.
    if (incomes.isFailure()) co_return QMap<QString, qint64>{};
    // Uses the same summing function as the personal maps, so the two kinds of ledger round alike.
    co_return sumRoundedIncomesByCategory(incomes.value(), categories);
}

// Carries a span that was read beforehand into a task, so that the personal branch can return one
// like the shared branch.
QCoro::Task<std::optional<LedgerDateSpan>> personalLedgerExpenseSpan(std::optional<LedgerDateSpan> span) { co_return span; }

QCoro::Task<QList<DailyTrendData>> cycleDailyTrend(ProviderContainer& container,
                                                   const FutureProvider<std::shared_ptr<MonthlyTrendService>>& services,
                                                   BudgetCycle cycle) {
    std::shared_ptr<MonthlyTrendService> service = co_await container.future(services);
    // The comparison is left out because only the current cycle's daily figures are returned.
    const Result<MonthlyTrendEntity> trend = co_await service->getMonthlyTrendForCycle(cycle, /*includeComparison=*/false);
    co_return valueOrThrow(trend).currentDaily;
}

}  // namespace

const FutureFamilyProvider<StatsChartData, LedgerChartKey> ledgerStatsChartDataProvider{
    [](Ref& ref, const LedgerChartKey& key) -> QCoro::Task<StatsChartData> {
        // The ledger is dropped from the key, so the personal chart here is the very entry that
        // statsChartDataProvider keeps for this anchor and axis.
        if (!key.ledger.isShared()) return personalLedgerAnswer(ref, statsChartDataProvider({key.anchor, key.axis}));
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        return sharedLedgerChartData(ref.container(), sources, key);
    },
    QStringLiteral("ledgerStatsChartDataProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<StatsChartData, LedgerIncomeChartKey> ledgerIncomeStatsChartDataProvider{
    [](Ref& ref, const LedgerIncomeChartKey& key) -> QCoro::Task<StatsChartData> {
        if (!key.ledger.isShared()) {
            return personalLedgerAnswer(ref, incomeStatsChartDataProvider({key.anchor, key.axis, key.unknownLabel}));
        }
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        // The coroutine awaits the categories through the container, so they are watched here; a
        // renamed or added category then rebuilds the chart.
        ref.watch(ledgerIncomeCategoriesProvider(key.ledger));
        return sharedLedgerIncomeChartData(ref.container(), sources, key);
    },
    QStringLiteral("ledgerIncomeStatsChartDataProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::optional<LedgerDateSpan>, LedgerRef> ledgerExpenseDateRangeProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::optional<LedgerDateSpan>> {
        using Span = std::optional<LedgerDateSpan>;
        if (!ledger.isShared()) {
            // There is no personal provider to forward for this figure, so the branch reads the
            // repository directly and has to follow the data version itself.
            ref.watch(expenseDataVersionProvider);
            return personalLedgerExpenseSpan(ref.watch(expenseRepositoryProvider)->getExpenseDateRange().valueOr(Span{}));
        }
        // The source is watched while the arguments are evaluated, before the coroutine starts. A
        // failed query gives none, like a ledger without expenses.
        return sharedLedgerRead(
            ref.container(), watchSharedLedgerSource(ref, ledger),
            [](LedgerStatsSource& source) { return source.getExpenseDateRange(); }, Span{});
    },
    QStringLiteral("ledgerExpenseDateRangeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<std::optional<LedgerDateSpan>, LedgerRef> ledgerIncomeDateRangeProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<std::optional<LedgerDateSpan>> {
        using Span = std::optional<LedgerDateSpan>;
        // The personal span already follows the data version, so forwarding it is enough.
        if (!ledger.isShared()) return personalLedgerAnswer(ref, incomeDateRangeProvider);
        return sharedLedgerRead(
            ref.container(), watchSharedLedgerSource(ref, ledger),
            [](LedgerStatsSource& source) { return source.getIncomeDateRange(); }, Span{});
    },
    QStringLiteral("ledgerIncomeDateRangeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<bool, LedgerRef> ledgerHasAnyIncomeProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<bool> {
        if (!ledger.isShared()) return personalLedgerAnswer(ref, hasAnyIncomeProvider);
        // A failed query answers false, so an unreadable ledger counts as one without incomes.
        return sharedLedgerRead(
            ref.container(), watchSharedLedgerSource(ref, ledger),
            [](LedgerStatsSource& source) { return source.hasAnyIncome(); }, false);
    },
    QStringLiteral("ledgerHasAnyIncomeProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<IncomeCategory>, LedgerRef> ledgerIncomeCategoriesProvider{
    [](Ref& ref, const LedgerRef& ledger) -> QCoro::Task<QList<IncomeCategory>> {
        if (!ledger.isShared()) return personalLedgerAnswer(ref, incomeCategoriesProvider);
        // The fallback is an empty list, and that is also what the shared income chart and the
        // shared month sums receive when the categories cannot be queried.
        return sharedLedgerRead(
            ref.container(), watchSharedLedgerSource(ref, ledger),
            [](LedgerStatsSource& source) { return source.getIncomeCategories(); }, QList<IncomeCategory>{});
    },
    QStringLiteral("ledgerIncomeCategoriesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<Income>, LedgerCycleKey> ledgerCycleIncomesProvider{
    [](Ref& ref, const LedgerCycleKey& key) -> QCoro::Task<QList<Income>> {
        // Only the cycle's start and end reach the personal key, so cycles that differ just in
        // start day settings share one personal entry, though they are separate entries here.
        if (!key.ledger.isShared()) return personalLedgerAnswer(ref, cycleIncomesProvider({key.cycle.start, key.cycle.end}));
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        return sharedLedgerCycleIncomes(ref.container(), sources, key.cycle);
    },
    QStringLiteral("ledgerCycleIncomesProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<PeriodLedgerSummary, LedgerRangeKey> ledgerPeriodSummaryProvider{
    [](Ref& ref, const LedgerRangeKey& key) -> QCoro::Task<PeriodLedgerSummary> {
        // Both branches get the range rebuilt from the key, whose fields are stored in the order
        // end, ledger, start.
        if (!key.ledger.isShared()) return personalLedgerAnswer(ref, periodLedgerSummaryProvider(key.range()));
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        return sharedLedgerPeriodSummary(ref.container(), sources, key.range());
    },
    QStringLiteral("ledgerPeriodSummaryProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QString, qint64>, LedgerYearMonthKey> ledgerPreviousCalendarMonthAmountsProvider{
    [](Ref& ref, const LedgerYearMonthKey& key) -> QCoro::Task<QMap<QString, qint64>> {
        if (!key.ledger.isShared()) {
            // The braces fill the key by position, month first: March 2024 goes in as 3, 2024.
            return personalLedgerAnswer(ref, previousCalendarMonthAmountsProvider(CalendarMonthKey{key.month, key.year}));
        }
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        return sharedLedgerPreviousMonthAmounts(ref.container(), sources, key);
    },
    QStringLiteral("ledgerPreviousCalendarMonthAmountsProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QMap<QString, qint64>, LedgerYearMonthKey> ledgerPreviousCalendarMonthIncomeAmountsProvider{
    [](Ref& ref, const LedgerYearMonthKey& key) -> QCoro::Task<QMap<QString, qint64>> {
        if (!key.ledger.isShared()) {
            return personalLedgerAnswer(ref,
                                        previousCalendarMonthIncomeAmountsProvider(CalendarMonthKey{key.month, key.year}));
        }
        const LedgerSourceProvider& sources = watchSharedLedgerSource(ref, key.ledger);
        // Watched beside the source because the coroutine groups the incomes by these categories.
        ref.watch(ledgerIncomeCategoriesProvider(key.ledger));
        return sharedLedgerPreviousMonthIncomeAmounts(ref.container(), sources, key);
    },
    QStringLiteral("ledgerPreviousCalendarMonthIncomeAmountsProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<QList<DailyTrendData>, LedgerCycleKey> ledgerCycleDailyTrendProvider{
    [](Ref& ref, const LedgerCycleKey& key) -> QCoro::Task<QList<DailyTrendData>> {
        // Both kinds of ledger take the same path here, with neither a personal provider to
        // forward nor watchSharedLedgerSource to call, so the data version is watched directly.
        ref.watch(expenseDataVersionProvider);
        // The family picks the trend service for the ledger, and watching it restarts the figures
        // when that service is replaced.
        const FutureProvider<std::shared_ptr<MonthlyTrendService>>& services = ledgerMonthlyTrendServiceProvider(key.ledger);
        ref.watch(services);
        return cycleDailyTrend(ref.container(), services, key.cycle);
    },
    QStringLiteral("ledgerCycleDailyTrendProvider"), /*autoDispose=*/true};

}  // namespace quillet
