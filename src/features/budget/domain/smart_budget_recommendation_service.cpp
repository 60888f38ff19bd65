/*
 * Decides whether last month's spending calls for a budget suggestion, and provides the service
 * that does so. getRecommendation goes through its checks in order: the preference and date gates,
 * whether last month is complete, what was spent, and how far the current budget is from the
 * result. A check that does not pass ends the run with an empty success or a failure, but the
 * force-show preference overrides them and a recommendation comes back. The daily mark is written
 * only once the comparison is reached, so an earlier exit leaves the day open for another try.
 */
#include "features/budget/domain/smart_budget_recommendation_service.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/rounding.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "core/time/instant.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/budget/domain/budget_repository.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/dashboard/domain/daily_budget_service.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"

#include <algorithm>
#include <cmath>

namespace quillet {

const Provider<SmartBudgetRecommendationService> smartBudgetRecommendationServiceProvider{
    [](Ref& ref) {
        // Read, not watched: a currency change must not rebuild the home's
        // view model (and reload its month) only to round differently.
        ProviderContainer* container = &ref.container();
        return std::make_shared<SmartBudgetRecommendationService>(
            ref.watch(sharedPreferencesProvider), ref.watch(expenseRepositoryProvider), ref.watch(budgetRepositoryProvider),
            std::function<qint64()>([container] {
                // Runs at each recommendation, so the step follows the currency of that moment.
                // The container is held by plain pointer and must outlive the service.
                const std::shared_ptr<const CurrencyConfig> currency = container->read(currencyConfigProvider);
                return SmartBudgetRecommendationService::roundingStepFor(currency ? currency->code() : QString());
            }));
    },
    QStringLiteral("smartBudgetRecommendationServiceProvider")};

SmartBudgetRecommendationService::SmartBudgetRecommendationService(std::shared_ptr<Preferences> preferences,
                                                                   std::shared_ptr<ExpenseRepository> expenses,
                                                                   std::shared_ptr<BudgetRepository> budgets, qint64 roundingStep)
    : SmartBudgetRecommendationService(std::move(preferences), std::move(expenses), std::move(budgets),
                                       std::function<qint64()>([roundingStep] { return roundingStep; })) {}

SmartBudgetRecommendationService::SmartBudgetRecommendationService(std::shared_ptr<Preferences> preferences,
                                                                   std::shared_ptr<ExpenseRepository> expenses,
                                                                   std::shared_ptr<BudgetRepository> budgets,
                                                                   std::function<qint64()> roundingStep)
    : _preferences(std::move(preferences)),
      _expenses(std::move(expenses)),
      _budgets(std::move(budgets)),
      _roundingStep(std::move(roundingStep)) {}

qint64 SmartBudgetRecommendationService::roundingStepFor(const QString& currencyCode) {
    if (currencyCode == QLatin1String("JPY")) return 1000;
    if (currencyCode == QLatin1String("USD")) return 100;
    return 10000;
}

bool SmartBudgetRecommendationService::isEnabled() const { return _preferences->boolValue(kEnabledKey, true); }
bool SmartBudgetRecommendationService::isForceShowEnabled() const { return _preferences->boolValue(kForceShowKey, false); }

bool SmartBudgetRecommendationService::shouldShowRecommendation() const {
    if (!isEnabled()) return false;
    const QDateTime now = Clock::current().now();
    if (const std::optional<QString> showAfter = _preferences->getString(kShowAfterKey)) {
        // A show-after time that cannot be parsed counts as none, so it does not hold the
        // recommendation back.
        if (const std::optional<Instant> after = Instant::parse(*showAfter); after && now < after->toDateTime()) return false;
    }
    const std::optional<QString> lastChecked = _preferences->getString(kLastCheckedKey);
    const std::optional<Instant> checked = lastChecked ? Instant::parse(*lastChecked) : std::nullopt;
    if (!checked) return true;
    // Compares local calendar days, not elapsed hours: after a check at 23:50 the next one is
    // allowed at 00:10. A missing or unreadable mark has already returned true above.
    return checked->toDateTime().toLocalTime().date() != now.date();
}

void SmartBudgetRecommendationService::markRecommendationCheckedToday() {
    _preferences->setString(kLastCheckedKey, Instant::fromDateTime(Clock::current().now()).toIso8601());
}

// Infers completeness from the neighbours of the month: for March 2024 it asks for an expense from
// 2000-01-01 to 29 February and another from 1 April until now. The month's own expenses are not
// looked at, and a failure of either query is passed on.
Result<bool> SmartBudgetRecommendationService::isMonthComplete(int year, int month) {
    const QDate first(year, month, 1);
    // Only whether each side holds an expense matters: years of history are
    // not read for it.
    const Result<bool> before = _expenses->hasExpensesInRange(calendar::startOfDay(QDate(2000, 1, 1)),
                                                              calendar::startOfDay(first.addDays(-1)));
    if (before.isFailure()) return Failure(before.message());
    const Result<bool> after = _expenses->hasExpensesInRange(calendar::startOfDay(first.addMonths(1)), Clock::current().now());
    if (after.isFailure()) return Failure(after.message());
    return Success<bool>{before.value() && after.value()};
}

Result<bool> SmartBudgetRecommendationService::isLastMonthComplete() {
    // addMonths clamps to the length of the shorter month, so 31 March gives the last day of
    // February and not a date in March.
    const QDate last = Clock::current().now().date().addMonths(-1);
    return isMonthComplete(last.year(), last.month());
}

Result<qint64> SmartBudgetRecommendationService::getMonthlySpent(int year, int month) {
    const QDate first(year, month, 1);
    const Result<QList<Expense>> expenses =
        _expenses->getByDateRange(calendar::startOfDay(first), calendar::startOfDay(calendar::lastDayOfMonth(first)));
    if (expenses.isFailure()) return Failure(expenses.message());
    return Success<qint64>{CycleSpendingService::budgetIncludedSum(expenses.value())};
}

// For 123,456 spent, a tenth more is 135,801.6, rounded to 135,802; with a step of 10,000 the
// quotient is raised to 14 and the result is 140,000.
qint64 SmartBudgetRecommendationService::recommendedAmount(qint64 lastMonthSpent) const {
    const qint64 raised = roundHalfAwayFromZero(double(lastMonthSpent) * 1.1);
    // The step is a divisor below, so a function returning 0 or less is lifted to 1.
    const qint64 step = std::max<qint64>(1, _roundingStep());
    return ceilingQuotient(raised, step) * step;
}

// A failed read, no stored budget and a budget without a monthly amount all give none.
// getRecommendation then skips its comparison and reports that no budget is set.
std::optional<qint64> SmartBudgetRecommendationService::currentAmount() {
    const Result<std::optional<BudgetEntity>> current = _budgets->getCurrent();
    if (current.isFailure() || !current.value() || !current.value()->monthlyBudget) return std::nullopt;
    return current.value()->monthlyBudget;
}

Result<std::optional<BudgetRecommendation>> SmartBudgetRecommendationService::getRecommendation() {
    using Answer = Result<std::optional<BudgetRecommendation>>;
    const bool forced = isForceShowEnabled();
    if (!forced && !shouldShowRecommendation()) return Success<std::optional<BudgetRecommendation>>{std::nullopt};

    const Result<bool> complete = isLastMonthComplete();
    if (!forced) {
        if (complete.isFailure()) return Failure(complete.message());
        if (!complete.value()) return Success<std::optional<BudgetRecommendation>>{std::nullopt};
    }

    const QDate last = Clock::current().now().date().addMonths(-1);
    const Result<qint64> spent = getMonthlySpent(last.year(), last.month());
    if (!forced && spent.isFailure()) return Answer(Failure(spent.message()));
    // Only a forced run can get here with a failed read; it goes on as if nothing had been spent.
    const qint64 lastMonthSpent = spent.isSuccess() ? spent.value() : 0;

    // Without spending there is no amount to compare. Neither exit here writes the daily mark, so
    // expenses recorded later today can still lead to a recommendation.
    if (lastMonthSpent == 0) {
        if (!forced) return Success<std::optional<BudgetRecommendation>>{std::nullopt};
        return Success<std::optional<BudgetRecommendation>>{BudgetRecommendation{currentAmount().has_value()}};
    }
    const qint64 recommended = recommendedAmount(lastMonthSpent);
    const std::optional<qint64> current = currentAmount();
    // The tolerance is a tenth of the current budget. Against a recommended 140,000, a budget of
    // 130,000 is 10,000 away with 13,000 allowed, so it stays; 120,000 is 20,000 away with 12,000
    // allowed, so a recommendation follows.
    if (!forced && current && std::abs(double(recommended - *current)) <= double(*current) * 0.1) {
        markRecommendationCheckedToday();
        return Success<std::optional<BudgetRecommendation>>{std::nullopt};  // the budget already fits
    }
    // A forced run leaves the mark alone and so does not use up the day's regular check.
    if (!forced) markRecommendationCheckedToday();
    return Success<std::optional<BudgetRecommendation>>{BudgetRecommendation{current.has_value()}};
}

}  // namespace quillet
