/*
 * Works out what may be spent today and, after an overspent day, how the excess can be made good.
 * The calculation reads the budget, the settings in effect and the spending for one instant, then
 * hands plain numbers to a static step that fills the entity. The recovery guide is a separate
 * step that needs nothing but that entity. A missing budget stops the calculation, while
 * unreadable settings, spending or fixed expenses are replaced by neutral values.
 */
#include "features/dashboard/domain/daily_budget_service.h"

#include "base/log.h"
#include "core/rounding.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_repository.h"
#include "features/budget/domain/daily_limit_formula.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/fixed_expense_service_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

const QString kTag = QStringLiteral("RarivOrazuv");

}  // namespace

const Provider<DailyBudgetService> dailyBudgetServiceProvider{
    [](Ref& ref) {
        const std::shared_ptr<ExpenseRepository> expenses = expenseRepositoryIfAvailable(ref);
        const std::shared_ptr<FixedExpenseService> fixedExpenses = ref.watch(fixedExpenseServiceProvider);
        // The lambda holds its own shared pointer, so the fixed expense service lives as long as
        // the function does. An absent category list stays absent instead of turning into an empty
        // set.
        auto fixedTotal = [fixedExpenses](int year, int month, const std::optional<QStringList>& categoryIds) {
            std::optional<QSet<QString>> included;
            if (categoryIds) included = QSet<QString>(categoryIds->begin(), categoryIds->end());
            return fixedExpenses->getEffectiveAmountForMonth(year, month, included);
        };
        return std::make_shared<DailyBudgetService>(ref.watch(budgetRepositoryProvider), expenses, fixedTotal);
    },
    QStringLiteral("dailyBudgetServiceProvider")};

DailyBudgetService::DailyBudgetService(std::shared_ptr<BudgetRepository> budgets, std::shared_ptr<ExpenseRepository> expenses,
                                       FixedExpenseTotal fixedExpenseTotal)
    : _budgets(std::move(budgets)), _expenses(std::move(expenses)), _fixedExpenseTotal(std::move(fixedExpenseTotal)) {}

// One read yields both sums, split at the start of today, so today's part and the total come from
// the same data. Callers subtract one from the other to get the spending before today.
BudgetSpendingTotals DailyBudgetService::spentInCycleAndToday(const BudgetCycle& cycle, const QDate& today,
                                                              const std::optional<QStringList>& categoryIds) {
    if (!_expenses) return {};
    const QDateTime startOfToday = calendar::startOfDay(today);
    // The earlier of the two ends wins: on the cycle's last day both limits matter, and before it
    // the end of today cuts off later entries.
    const Result<BudgetSpendingTotals> spent =
        _expenses->sumBudgetSpendingSplit(cycle.start, std::min(cycle.end, calendar::endOfDay(today)), startOfToday, categoryIds);
    // A failed read counts as no spending here; the caller sees no error.
    return spent.isSuccess() ? spent.value() : BudgetSpendingTotals{};
}

Result<DailyBudgetEntity> DailyBudgetService::calculateTodayBudget() {
    try {
        const Result<std::optional<BudgetEntity>> current = _budgets->getCurrent();
        if (current.isFailure()) return Failure(current.message());
        if (!current.value()) return Failure(QStringLiteral("예산이 설정되지 않았습니다"));
        const BudgetEntity budget = *current.value();
        // This check has to come before the amount is dereferenced further down.
        if (!budget.hasBudget()) return Failure(QStringLiteral("NO_BUDGET_MODE"));

        // The clock is read once and reused for the settings, the cycle and the day. Separate
        // readings around midnight could pair one day's spending with another day's cycle.
        const QDateTime now = Clock::current().now();
        // Only the row in effect now is read whole; unreadable settings count as none.
        const Result<std::optional<BudgetPeriodSettingsEntity>> read = _budgets->getPeriodSettingsAt(now);
        const std::optional<BudgetPeriodSettingsEntity> settings = read.isSuccess() ? read.value() : std::nullopt;
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, budget.startDay, budget.useLastDayOfMonth);

        std::optional<QStringList> categoryIds;
        // An empty list is treated like no list, so both reach the sums below as an absent filter.
        if (settings && settings->includedCategoryIds && !settings->includedCategoryIds->isEmpty())
            categoryIds = settings->includedCategoryIds;
        const std::optional<qint64> seed = settings ? settings->dailySeedAmount : std::nullopt;
        // Without settings the budget runs in the monthly mode and has no daily seed.
        const BudgetMode mode = settings ? settings->mode() : BudgetMode::monthly;

        // Expenses dated after today (instalments, fixed expenses booked
        // ahead) do not count yet.
        const QDate today = now.date();
        const BudgetSpendingTotals spent = spentInCycleAndToday(cycle, today, categoryIds);
        const qint64 spentToday = spent.fromSplitDay;
        const qint64 cycleSpent = spent.total;

        qint64 fixedTotal = 0;
        if (_fixedExpenseTotal) {
            // The year and month are the cycle's own, not today's, since a cycle may begin in one
            // calendar month and end in the next.
            const Result<qint64> total = _fixedExpenseTotal(cycle.cycleYear(), cycle.cycleMonth(), categoryIds);
            fixedTotal = total.isSuccess() ? total.value() : 0;
            log::info(kTag, QStringLiteral("totalFixedExpense=%1 (display only, cycle=%2)").arg(fixedTotal).arg(cycle.cycleId()));
        }
        return Success<DailyBudgetEntity>{computeDailyBudget(cycle, seed, mode, *budget.monthlyBudget, cycleSpent, now,
                                                             spentToday, fixedTotal)};
    } catch (...) {
        // Exceptions from the repositories or the arithmetic end here as a Failure that keeps the
        // original exception beside the text.
        return Failure(QStringLiteral("일일 예산 계산 실패: ") + describeException(std::current_exception()),
                       std::current_exception());
    }
}

DailyBudgetEntity DailyBudgetService::computeDailyBudget(const BudgetCycle& cycle, std::optional<qint64> dailySeedAmount,
                                                         BudgetMode mode, qint64 monthlyBudget, qint64 cycleSpent,
                                                         const QDateTime& date, qint64 spentToday, qint64 totalFixedExpense) {
    const int cycleLength = cycle.totalDays();
    // The day is taken in local time, so an instant given in UTC still falls on the user's
    // calendar day.
    const QDate day = date.toLocalTime().date();
    const int remainingDays = BudgetCycleService::remainingDays(day, cycle);
    const int daysPassed = BudgetCycleService::daysPassed(day, cycle);
    const bool isDailyMode = mode != BudgetMode::monthly;
    const bool isCumulativeMode = mode == BudgetMode::dailyCumulative;
    // Today's spending is kept out of the base limit, so the limit does not shrink while money is
    // spent during the day.
    const qint64 spentBeforeToday = cycleSpent - spentToday;

    const qint64 raw = DailyLimitFormula::computeBaseDailyLimit(monthlyBudget, dailySeedAmount, cycleLength, isCumulativeMode,
                                                                isDailyMode, remainingDays, spentBeforeToday);
    const qint64 dailyLimit = std::max<qint64>(raw, 0);
    // The rolling mode keeps an earlier debt visible; the others start each day afresh.
    const qint64 remainingBudget = isCumulativeMode ? raw - spentToday : dailyLimit - spentToday;
    // The plan covers the full days before today, hence daysPassed - 1. With 310000 over 31 days
    // on day 11 it is 310000 * 10 / 31 = 100000; having spent 80000 before today leaves 20000
    // saved. Multiplying first means rounding once, at the end.
    const qint64 planned =
        (daysPassed <= 1 || cycleLength < 1) ? 0 : roundedQuotient(monthlyBudget * (daysPassed - 1), cycleLength);

    DailyBudgetEntity entity;
    entity.date = date;
    entity.dailyLimit = dailyLimit;
    entity.spentToday = spentToday;
    entity.remainingBudget = remainingBudget;
    entity.savedAmount = planned - spentBeforeToday;
    entity.remainingMonthlyBudget = monthlyBudget - cycleSpent;
    entity.remainingDays = remainingDays;
    entity.monthlyBudget = monthlyBudget;
    entity.monthlySpent = cycleSpent;
    entity.totalFixedExpense = totalFixedExpense;
    // The whole budget counts as available, because fixed expenses are reported but not deducted.
    // The entity's plain per-day share is built on this value.
    entity.availableLivingExpense = monthlyBudget;
    entity.cycleLength = cycleLength;
    entity.isDailyMode = isDailyMode;
    entity.dailySeedAmount = dailySeedAmount;
    entity.isCumulativeMode = isCumulativeMode;
    entity.baseDailyLimitRaw = raw;

    log::info(kTag, QStringLiteral("=== 예산 계산 결과 ==="));
    log::info(kTag, QStringLiteral("cycle=%1 (%2일), daysPassed=%3, remainingDays=%4")
                        .arg(cycle.cycleId()).arg(cycleLength).arg(daysPassed).arg(remainingDays));
    log::info(kTag, QStringLiteral("monthlyBudget=%1, totalFixedExpense=%2").arg(monthlyBudget).arg(totalFixedExpense));
    log::info(kTag, QStringLiteral("availableBudget=%1, remaining=%2, baseDailyLimitRaw=%3")
                        .arg(monthlyBudget).arg(monthlyBudget - cycleSpent).arg(raw));
    return entity;
}

// Picks the guide by mode. The cumulative mode repays a debt out of the daily seed, and the
// monthly mode out of what is left of the cycle's budget. The fixed daily mode gets none, since
// its debt does not carry over to the next day.
std::optional<RecoveryGuide> DailyBudgetService::calculateRecoveryGuide(const DailyBudgetEntity& entity) {
    if (entity.remainingBudget >= 0) return std::nullopt;
    if (entity.isDailyMode && !entity.isCumulativeMode) return std::nullopt;
    const qint64 overspend = -entity.remainingBudget;
    // Today is already overspent, so it is taken off the remaining days; on the cycle's last day
    // this is 0.
    const int spreadDays = entity.remainingDays - 1;

    if (entity.isDailyMode) {
        const qint64 seed = entity.dailySeedAmount.value_or(0);
        // With no seed coming in, the debt cannot be worked off, and dividing by the seed would
        // fail.
        if (seed < 1) return RecoveryGuide{0, 0, 999, true};
        const qint64 daysToRecover = ceilingQuotient(overspend, seed);
        // No days are left to spread over, yet the number of days without spending can still be
        // told from the seed.
        if (spreadDays < 1) return RecoveryGuide{0, 0, daysToRecover, true};
        // With a seed of 10000, 25000 overspent and 5 days to spread over, each day gives up 5000
        // and keeps 5000, and full recovery takes 3 days without spending. Rounding the daily
        // share up makes sure the debt is covered; a share above the seed leaves 0, not a negative
        // allowance.
        return RecoveryGuide{spreadDays, std::max<qint64>(0, seed - ceilingQuotient(overspend, spreadDays)), daysToRecover, true};
    }

    if (spreadDays < 1) return RecoveryGuide{0, 0, 999, false};
    // Rounding down keeps the allowances together within what is left: 95000 over 10 days gives
    // 9500 a day.
    const qint64 allowance = entity.remainingMonthlyBudget < 1 ? 0 : floorQuotient(entity.remainingMonthlyBudget, spreadDays);
    // A limit of 0 cannot be divided by, so the budget spread over the remaining days takes its
    // place. At least 2 days remain at this point, so that division holds too.
    const qint64 limit = entity.dailyLimit >= 1 ? entity.dailyLimit
                                                : roundedQuotient(entity.availableLivingExpense, entity.remainingDays);
    // A part of a day counts as a whole one: 12000 overspent at 10000 a day takes 2 days.
    const qint64 daysToRecover = limit < 1 ? 999 : ceilingQuotient(overspend, limit);
    return RecoveryGuide{spreadDays, allowance, daysToRecover, false};
}

}  // namespace quillet
