/*
 * Answers the calendar's questions about the personal ledger, passing cycle, budget and expense
 * reads straight to the repositories. Settings take a longer path: the first load fetches the
 * whole period timeline, later calls share it, and each resolved instant is then kept by its
 * millisecond. Payment days come from the fixed-expense service, fetched through a getter on each
 * call. Repository failures are returned as they are, while unreadable settings count as none and
 * unreadable payment days leave a smaller set.
 */
#include "features/dashboard/data/personal_ledger_calendar_source.h"

#include "base/log.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <algorithm>

namespace quillet {

PersonalLedgerCalendarSource::PersonalLedgerCalendarSource(std::shared_ptr<ExpenseRepository> expenses,
                                                           std::shared_ptr<BudgetRepository> budgets,
                                                           FixedExpenseServiceGetter fixedExpenses)
    : _expenses(std::move(expenses)), _budgets(std::move(budgets)), _fixedExpenses(std::move(fixedExpenses)) {}

QCoro::Task<Result<BudgetCycle>> PersonalLedgerCalendarSource::cycleAt(QDateTime instant) {
    co_return _budgets->getCycleAt(instant);
}

QCoro::Task<Result<QList<BudgetCycle>>> PersonalLedgerCalendarSource::listCycles(QDateTime now) {
    co_return _budgets->listAllCyclesForPicker(now);
}

QCoro::Task<Result<QList<BudgetCycle>>> PersonalLedgerCalendarSource::listCyclesOverlapping(QDateTime now, QDateTime from, QDateTime to) {
    co_return _budgets->listCyclesOverlapping(now, from, to);
}

// The interface passes no moment here, so the budget is asked for as of the app clock's present,
// whichever cycle is meant.
QCoro::Task<Result<qint64>> PersonalLedgerCalendarSource::budgetForCycle(BudgetCycle cycle) {
    co_return _budgets->getBudgetForCycle(cycle, Clock::current().now());
}

QCoro::Task<Result<QList<Expense>>> PersonalLedgerCalendarSource::expensesInRange(QDateTime start, QDateTime end) {
    co_return _expenses->getByDateRange(start, end);
}

QCoro::Task<Result<QList<DaySpendingEntry>>> PersonalLedgerCalendarSource::spendingInRange(QDateTime start, QDateTime end) {
    co_return _expenses->getDaySpending(start, end);
}

SharedTask<PersonalLedgerCalendarSource::SettingsTimeline> PersonalLedgerCalendarSource::settingsTimeline() {
    if (!_settings) {
        // The repository goes in as a parameter, which the coroutine frame copies; a capture would
        // live in the temporary lambda and dangle if the task ran on after it.
        _settings.emplace([](std::shared_ptr<BudgetRepository> budgets) -> QCoro::Task<SettingsTimeline> {
            const Result<QList<BudgetPeriodSettingsEntity>> rows = budgets->getPeriodSettingsAsc();
            if (rows.isFailure()) {
                log::warning(QStringLiteral("Calendar"),
                             QStringLiteral("period settings unreadable, counting none: ") + rows.message());
                // The empty timeline is kept like a good one, so this source does not retry a
                // failed load.
                co_return std::make_shared<const BudgetPeriodSettingsTimeline>();
            }
            co_return std::make_shared<const BudgetPeriodSettingsTimeline>(rows.value());
        }(_budgets));
    }
    return *_settings;
}

QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> PersonalLedgerCalendarSource::settingsAt(QDateTime instant) {
    const qint64 key = instant.toMSecsSinceEpoch();
    auto cached = _settingsByInstant.constFind(key);
    if (cached == _settingsByInstant.constEnd()) {
        const SharedTask<SettingsTimeline> load = settingsTimeline();
        const SettingsTimeline timeline = co_await load;
        // Another caller may have resolved the same instant while this one waited.
        cached = _settingsByInstant.constFind(key);
        // The search is repeated because an insert during the wait may rehash the table and
        // invalidate the earlier iterator.
        if (cached == _settingsByInstant.constEnd()) {
            cached = _settingsByInstant.insert(key, timeline->settingsAt(instant));
        }
    }
    // This refers into the hash, so nothing below may await or insert before the last use of row.
    const std::optional<BudgetPeriodSettingsEntity>& row = cached.value();
    if (!row) co_return Success<std::optional<CalendarBudgetSettings>>{std::nullopt};
    CalendarBudgetSettings settings;
    if (row->includedCategoryIds) {
        settings.includedCategoryIds = QSet<QString>(row->includedCategoryIds->cbegin(), row->includedCategoryIds->cend());
    }
    settings.dailySeedAmount = row->dailySeedAmount;
    settings.isCumulative = row->isCumulativeMode();
    co_return Success<std::optional<CalendarBudgetSettings>>{settings};
}

QCoro::Task<QSet<int>> PersonalLedgerCalendarSource::paymentDaysInMonth(QDate month) {
    QSet<int> days;
    try {
        const std::shared_ptr<FixedExpenseService> service = _fixedExpenses ? _fixedExpenses() : nullptr;
        if (!service) co_return days;
        const Result<QList<FixedExpense>> active = service->getActiveFixedExpenses();
        if (active.isFailure()) co_return days;
        const int daysInMonth = month.daysInMonth();
        // Year and month packed into one number: March 2025 is 202503.
        const qint64 monthKey = qint64(month.year()) * 100 + month.month();
        for (const FixedExpense& fixed : active.value()) {
            if (fixed.isExcludedFromBudget || fixed.skippedMonths.contains(monthKey)) continue;
            // A payment day of 31 in a 30-day month lands on 30, and merges with any other payment
            // already there because days is a set.
            days.insert(std::min(fixed.paymentDay, daysInMonth));
        }
    } catch (const std::exception& error) {
        log::warning(QStringLiteral("Calendar"), QStringLiteral("payment days unreadable: ") + QString::fromUtf8(error.what()));
    }
    co_return days;
}

// The getter keeps a raw pointer to the container and not the Ref, so the container must outlive
// any call for payment days.
std::shared_ptr<PersonalLedgerCalendarSource> personalLedgerCalendarSourceFrom(Ref& ref) {
    ProviderContainer* container = &ref.container();
    return std::make_shared<PersonalLedgerCalendarSource>(
        ref.watch(expenseRepositoryProvider), ref.watch(budgetRepositoryProvider),
        [container] { return container->read(fixedExpenseServiceProvider); });
}

}  // namespace quillet
