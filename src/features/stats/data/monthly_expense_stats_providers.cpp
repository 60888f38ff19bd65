#include "core/shell/shell_providers.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/monthly_expense_stats.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/stats/domain/monthly_trend_service.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

#include <limits>

// The monthly statistics body's one snapshot of the personal ledger.

namespace quillet {

namespace {

QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// The held snapshot of the month after or the month before under the same seed, read from the same data.
std::shared_ptr<const MonthlyExpenseFigures> heldNeighbourFigures(Ref& ref, const MonthlyStatsKey& key, int dataVersion,
                                                                  const std::shared_ptr<ExpenseRepository>& store) {
    const QDate month(key.year, key.month, 1);
    for (const QDate& near : {month.addMonths(1), month.addMonths(-1)}) {
        if (std::shared_ptr<const MonthlyExpenseFigures> held =
                heldMonthlyExpenseFigures(ref, MonthlyStatsKey{near.year(), near.month(), key.seed}, dataVersion, store))
            return held;
    }
    return nullptr;
}

// The same month's snapshot of the seed before (the page's seed rises by
// one a data change) while its month before's rows are still those of the
// store: no write has reached their days since it was read.
std::shared_ptr<const MonthlyExpenseFigures> heldEarlierFigures(Ref& ref, const MonthlyStatsKey& key, const std::optional<TableReadMark>& now,
                                                                const std::shared_ptr<ExpenseRepository>& store) {
    if (!now || key.seed == std::numeric_limits<int>::min()) return nullptr;
    const auto& snapshot = monthlyExpenseFiguresProvider(MonthlyStatsKey{key.year, key.month, key.seed - 1});
    if (!ref.container().exists(snapshot)) return nullptr;
    const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>> figures = ref.read(snapshot);
    if (figures.isLoading || !figures.hasValue() || !*figures) return nullptr;
    const std::shared_ptr<const MonthlyExpenseFigures>& held = *figures;
    if (held->store.lock() != store || !held->rows.isSuccess() || !held->readMark) return nullptr;
    // The same months as this key's (the local time zone may have moved since).
    const MonthlyExpenseRows& rows = held->rows.value();
    const BudgetCycle month = calendarMonthCycle(key.year, key.month);
    const BudgetCycle before = previousCalendarMonthCycle(key.year, key.month);
    if (rows.cycle.start != month.start || rows.cycle.end != month.end || rows.previousCycle.start != before.start ||
        rows.previousCycle.end != before.end)
        return nullptr;
    if (!store->datedRowsUntouched(*held->readMark, *now, rows.monthBeforeFromMs(), rows.monthBeforeToMs())) return nullptr;
    return held;
}

// The same list of rows, not only equal ones: a snapshot read beside its
// neighbour shares the month both hold.
bool sameRows(const QList<DaySpendingEntry>& a, const QList<DaySpendingEntry>& b) {
    return a.size() == b.size() && a.constData() == b.constData();
}

// The review of the month this key's snapshot shares with the month
// after's or the month before's under the same seed, when `service` made
// that snapshot's reviews from the very same rows and the month had ended
// by then. None otherwise.
std::optional<MonthlyReviewService::HeldMonthReview> heldReviewBeside(ProviderContainer& container, const MonthlyStatsKey& key,
                                                                      const MonthlyExpenseFigures& figures,
                                                                      const std::shared_ptr<MonthlyReviewService>& service) {
    const MonthlyExpenseRows& rows = figures.rows.value();
    const QDate month(key.year, key.month, 1);
    for (const bool after : {true, false}) {
        const QDate near = month.addMonths(after ? 1 : -1);
        const auto& beside = monthlyExpenseReviewsProvider(MonthlyStatsKey{near.year(), near.month(), key.seed});
        if (!container.exists(beside)) continue;
        const AsyncValue<std::shared_ptr<const MonthlyExpenseReviews>> held = container.read(beside);
        if (held.isLoading || !held.hasValue() || !*held) continue;
        const MonthlyExpenseReviews& reviews = **held;
        if (!reviews.figures || reviews.madeBy.lock() != service) continue;
        const MonthlyExpenseFigures& heldFigures = *reviews.figures;
        if (heldFigures.dataVersion != figures.dataVersion || heldFigures.store.lock() != figures.store.lock() ||
            !heldFigures.rows.isSuccess())
            continue;
        // The month after holds this month as its month before; the month
        // before holds this key's month before as its month.
        const MonthlyExpenseRows& heldRows = heldFigures.rows.value();
        const BudgetCycle& cycle = after ? rows.cycle : rows.previousCycle;
        const BudgetCycle& heldCycle = after ? heldRows.previousCycle : heldRows.cycle;
        if (!(cycle == heldCycle) || !sameRows(after ? rows.current : rows.previous, after ? heldRows.previous : heldRows.current))
            continue;
        if (!(cycle.end < reviews.madeAt)) continue;
        return MonthlyReviewService::HeldMonthReview{cycle, after ? reviews.second : reviews.first};
    }
    return std::nullopt;
}

}  // namespace

const FutureFamilyProvider<std::shared_ptr<const MonthlyExpenseFigures>, MonthlyStatsKey> monthlyExpenseFiguresProvider{
    [](Ref& ref, const MonthlyStatsKey& key) -> QCoro::Task<std::shared_ptr<const MonthlyExpenseFigures>> {
        const std::shared_ptr<ExpenseRepository> expenses = expenseRepositoryIfAvailable(ref);
        auto figures = std::make_shared<MonthlyExpenseFigures>();
        figures->dataVersion = ref.read(expenseDataVersionProvider);
        figures->store = expenses;
        if (!expenses) {
            figures->rows = Failure(QStringLiteral("no expense store"));
        } else {
            try {
                // A step to the month after or before finds the month it
                // leaves still held, with one of this key's two months; a
                // save finds the month's earlier snapshot, whose month
                // before it did not reach.
                if (const std::shared_ptr<const MonthlyExpenseFigures> neighbour =
                        heldNeighbourFigures(ref, key, figures->dataVersion, expenses)) {
                    figures->rows = MonthlyExpenseRows::readBeside(*expenses, key.year, key.month, neighbour->rows.value());
                    // Half the rows are the neighbour's: a later save looks for
                    // writes since its read, so a mark of its own would go unused.
                    figures->readMark = neighbour->readMark;
                } else {
                    figures->readMark = expenses->datedReadMark();
                    if (const std::shared_ptr<const MonthlyExpenseFigures> earlier =
                            heldEarlierFigures(ref, key, figures->readMark, expenses))
                        figures->rows = MonthlyExpenseRows::readKeepingMonthBefore(*expenses, earlier->rows.value());
                    else
                        figures->rows = MonthlyExpenseRows::read(*expenses, key.year, key.month);
                }
            } catch (...) {
                figures->rows = Failure(failureText(std::current_exception()), std::current_exception());
            }
        }
        if (figures->rows.isSuccess()) {
            const MonthlyExpenseRows& rows = figures->rows.value();
            figures->trend = Success<MonthlyTrendEntity>{
                MonthlyTrendService::trendOfRows(rows.cycle, rows.current, rows.previousCycle, rows.previous)};
            figures->previousWholeAmounts = rows.previousWholeAmounts();
        } else {
            figures->trend = figures->rows.failure();
        }
        return [](std::shared_ptr<const MonthlyExpenseFigures> figures) -> QCoro::Task<std::shared_ptr<const MonthlyExpenseFigures>> {
            co_return figures;
        }(std::move(figures));
    },
    QStringLiteral("monthlyExpenseFiguresProvider"), /*autoDispose=*/true};

std::shared_ptr<const MonthlyExpenseFigures> heldMonthlyExpenseFigures(Ref& ref, const MonthlyStatsKey& key, int dataVersion,
                                                                       const std::shared_ptr<ExpenseRepository>& store) {
    const auto& snapshot = monthlyExpenseFiguresProvider(key);
    if (!ref.container().exists(snapshot)) return nullptr;
    const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>> figures = ref.read(snapshot);
    if (figures.isLoading || !figures.hasValue() || !*figures) return nullptr;
    const std::shared_ptr<const MonthlyExpenseFigures>& held = *figures;
    if (held->dataVersion != dataVersion || held->store.lock() != store || !held->rows.isSuccess()) return nullptr;
    return held;
}

const FutureFamilyProvider<std::shared_ptr<const MonthlyExpenseReviews>, MonthlyStatsKey> monthlyExpenseReviewsProvider{
    [](Ref& ref, const MonthlyStatsKey& key) -> QCoro::Task<std::shared_ptr<const MonthlyExpenseReviews>> {
        ref.watch(monthlyExpenseFiguresProvider(key));
        return [](ProviderContainer& container, MonthlyStatsKey key) -> QCoro::Task<std::shared_ptr<const MonthlyExpenseReviews>> {
            const std::shared_ptr<const MonthlyExpenseFigures> figures = co_await container.future(monthlyExpenseFiguresProvider(key));
            // Not watched: a service rebuilt later leaves the loaded reviews, as a panel's own load did.
            std::shared_ptr<MonthlyReviewService> service;
            try {
                service = co_await container.future(monthlyReviewServiceFutureProvider);
            } catch (...) {
                const Failure failed(QStringLiteral("monthly review failed: ") + failureText(std::current_exception()));
                co_return std::make_shared<const MonthlyExpenseReviews>(failed, failed);
            }
            if (!service) {
                const Failure failed(QStringLiteral("monthly review failed"));
                co_return std::make_shared<const MonthlyExpenseReviews>(failed, failed);
            }
            if (figures->rows.isSuccess()) {
                std::optional<MonthlyReviewService::HeldMonthReview> held = heldReviewBeside(container, key, *figures, service);
                const QDateTime madeAt = Clock::current().now();
                MonthlyReviewService::ReviewPair pair = co_await service->getMonthlyReviewsOf(figures->rows.value(), std::move(held));
                auto reviews = std::make_shared<MonthlyExpenseReviews>(std::move(pair.first), std::move(pair.second));
                reviews->figures = figures;
                reviews->madeBy = service;
                reviews->madeAt = madeAt;
                co_return reviews;
            }
            // The rows could not be read: each review reads for itself, as before the snapshot.
            QCoro::Task<Result<MonthlyReviewEntity>> shown = service->getMonthlyReviewForCycle(calendarMonthCycle(key.year, key.month));
            QCoro::Task<Result<MonthlyReviewEntity>> before =
                service->getMonthlyReviewForCycle(previousCalendarMonthCycle(key.year, key.month));
            Result<MonthlyReviewEntity> current = co_await std::move(shown);
            Result<MonthlyReviewEntity> previous = co_await std::move(before);
            co_return std::make_shared<const MonthlyExpenseReviews>(std::move(current), std::move(previous));
        }(ref.container(), key);
    },
    QStringLiteral("monthlyExpenseReviewsProvider"), /*autoDispose=*/true};

const FutureFamilyProvider<PaymentMethodTotals, MonthlyPaymentMethodsKey> monthlyPaymentMethodTotalsProvider{
    [](Ref& ref, const MonthlyPaymentMethodsKey& key) -> QCoro::Task<PaymentMethodTotals> {
        // What paymentMethodBreakdownProvider watches for the personal ledger.
        const int version = ref.watch(expenseDataVersionProvider);
        const std::shared_ptr<ExpenseRepository> repository = ref.watch(expenseRepositoryProvider);
        std::optional<QList<PaymentSpendingEntry>> known;
        if (const std::shared_ptr<const MonthlyExpenseFigures> figures = heldMonthlyExpenseFigures(ref, key.month, version, repository))
            known = figures->rows.value().paymentSpending(key.args.start, key.args.end);
        PaymentMethodTotals totals = known ? personalPaymentMethodTotals(*known, key.args.categoryIds)
                                           : readPersonalPaymentMethodTotals(*repository, key.args);
        return [](PaymentMethodTotals totals) -> QCoro::Task<PaymentMethodTotals> { co_return totals; }(std::move(totals));
    },
    QStringLiteral("monthlyPaymentMethodTotalsProvider"), /*autoDispose=*/true};

}  // namespace quillet
