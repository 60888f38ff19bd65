#include "features/budget/presentation/budget_report_loader.h"

#include "base/result.h"
#include "features/budget/domain/budget_report_source.h"
#include "features/budget/presentation/budget_report_source_provider.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The calendar month of `now`, for a ledger without a listed cycle.
BudgetCycle calendarMonthOf(const QDateTime& now) {
    const QDate today = now.toLocalTime().date();
    const QDate first(today.year(), today.month(), 1);
    BudgetCycle month;
    month.start = first.startOfDay();
    month.end = QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
    month.startDay = 1;
    month.useLastDayOfMonth = false;
    return month;
}

}  // namespace

BudgetReportLoader::BudgetReportLoader(ProviderContainer& container, LedgerRef ledger, QObject* parent)
    : QObject(parent), _container(container), _ledger(std::move(ledger)) {
    // Listening keeps the released-when-unwatched source alive while the report lives.
    _container.listen(budgetReportSourceProvider(_ledger), this, [](const auto&) {});
}

QCoro::Task<std::shared_ptr<BudgetReportSource>> BudgetReportLoader::source() {
    const auto& provider = budgetReportSourceProvider(_ledger);
    const AsyncValue<std::shared_ptr<BudgetReportSource>>& current = _container.read(provider);
    if (current.hasValue() && !current.isLoading) co_return *current;
    std::shared_ptr<BudgetReportSource> awaited = co_await _container.future(provider);
    co_return awaited;
}

BudgetCycle BudgetReportLoader::resolveCycle(const QList<BudgetCycle>& cycles, const QDateTime& now) const {
    if (_state.requestedCycleStart) {
        const QDate wanted = _state.requestedCycleStart->toLocalTime().date();
        for (const BudgetCycle& cycle : cycles)
            if (cycle.start.toLocalTime().date() == wanted) return cycle;
    }
    for (const BudgetCycle& cycle : cycles)
        if (cycle.contains(now)) return cycle;
    return calendarMonthOf(now);
}

QCoro::Task<void> BudgetReportLoader::moveTo(BudgetCycle cycle) {
    _state.requestedCycleStart = cycle.start;
    Q_EMIT changed();
    co_await load();
}

QCoro::Task<void> BudgetReportLoader::selectCustomBudget(std::optional<QString> budgetId) {
    _state.selectedCustomBudgetId = std::move(budgetId);
    _state.customHistory.clear();
    _state.customStatus.reset();
    _state.customPeriodIndex.reset();
    Q_EMIT changed();
    co_await load();
}

void BudgetReportLoader::selectCustomPeriod(std::optional<int> index) {
    _state.customPeriodIndex = index;
    Q_EMIT changed();
}

QCoro::Task<void> BudgetReportLoader::load(bool silent) {
    const QPointer<BudgetReportLoader> alive(this);
    const int request = ++_requestCounter;
    auto stale = [&alive, request] { return !alive || alive->isStale(request); };
    if (!silent) {
        _state.loading = true;
        _state.error.reset();
        Q_EMIT changed();
    }
    try {
        std::shared_ptr<BudgetReportSource> reportSource = co_await source();
        if (stale()) co_return;

        Result<QList<Category>> categories = co_await reportSource->getCategories();
        if (stale()) co_return;
        if (categories) {
            _state.categoriesById.clear();
            for (const Category& category : categories.value()) _state.categoriesById.insert(category.id, category);
        }

        Result<QList<CustomBudgetEntity>> customBudgets = co_await reportSource->getCustomBudgets();
        if (stale()) co_return;
        if (customBudgets) _state.customBudgets = customBudgets.value();

        if (_state.selectedCustomBudgetId) {
            const QString& selected = *_state.selectedCustomBudgetId;
            const bool listed = std::any_of(_state.customBudgets.begin(), _state.customBudgets.end(),
                                            [&selected](const CustomBudgetEntity& budget) { return budget.id == selected; });
            if (!listed) _state.selectedCustomBudgetId.reset();
        }
        if (_state.selectedCustomBudgetId) {
            co_await loadCustom(reportSource, *_state.selectedCustomBudgetId, request, silent);
            co_return;
        }

        const QDateTime now = Clock::current().now();
        Result<QList<BudgetCycle>> listed = co_await reportSource->listCycles(now);
        if (stale()) co_return;
        QList<BudgetCycle> cycles;
        if (listed) cycles = listed.value();
        else if (silent && !_state.cycles.isEmpty()) cycles = _state.cycles;

        const BudgetCycle cycle = resolveCycle(cycles, now);
        Result<MonthlyReviewEntity> review = co_await reportSource->getReview(cycle);
        if (stale()) co_return;
        Result<QList<CategoryBudgetEntity>> categoryBudgets = co_await reportSource->getCategoryBudgets(cycle);
        if (stale()) co_return;
        Result<std::optional<QSet<QString>>> included = co_await reportSource->getIncludedCategoryIds(cycle);
        if (stale()) co_return;

        if (!included && !silent) {
            _state.review.reset();
            _state.error = included.failure().message;
            _state.loading = false;
            Q_EMIT changed();
            co_return;
        }
        _state.cycles = cycles;
        _state.cycle = cycle;
        if (included) _state.includedCategoryIds = included.value();
        if (review) {
            _state.review = review.value();
            _state.error.reset();
        } else if (!silent) {
            _state.review.reset();
            _state.error = review.failure().message;
        }
        if (categoryBudgets) _state.categoryBudgets = categoryBudgets.value();
        else _state.categoryBudgets.reset();
        _state.loading = false;
        Q_EMIT changed();
    } catch (...) {
        if (stale() || silent) co_return;
        _state.error = describeException(std::current_exception());
        _state.loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> BudgetReportLoader::loadCustom(std::shared_ptr<BudgetReportSource> source, QString budgetId, int request,
                                                 bool silent) {
    const QPointer<BudgetReportLoader> alive(this);
    auto stale = [&alive, request] { return !alive || alive->isStale(request); };
    Result<QList<CustomBudgetRolloverEntry>> history = co_await source->getCustomRolloverHistory(budgetId);
    if (stale()) co_return;
    const QDateTime now = Clock::current().now();
    Result<std::optional<CustomBudgetStatusEntity>> status = co_await source->getCustomStatus(budgetId, now);
    if (stale()) co_return;

    if (history && status) {
        std::optional<CustomBudgetStatusEntity> current = status.value();
        if (!current) {
            // A finished one-off budget shows where it stood on its last day.
            for (const CustomBudgetEntity& budget : _state.customBudgets) {
                if (budget.id != budgetId || budget.periodType != CustomBudgetPeriodType::oneOff || !budget.endDate) continue;
                if (now <= *budget.endDate) break;
                const std::optional<QDateTime> endDate = budget.endDate;
                Result<std::optional<CustomBudgetStatusEntity>> atEnd = co_await source->getCustomStatus(budgetId, endDate);
                if (stale()) co_return;
                if (atEnd) current = atEnd.value();
                break;
            }
        }
        _state.customHistory = history.value();
        _state.customStatus = current;
        _state.error.reset();
        _state.loading = false;
        const int lastIndex = _state.customPeriodCount() - 1;
        if (_state.customPeriodIndex && *_state.customPeriodIndex > lastIndex) _state.customPeriodIndex.reset();
        Q_EMIT changed();
        co_return;
    }
    if (silent) co_return;
    _state.error = history ? status.failure().message : history.failure().message;
    _state.loading = false;
    Q_EMIT changed();
}

}  // namespace quillet
