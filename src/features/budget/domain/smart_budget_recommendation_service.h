#pragma once

#include "base/result.h"
#include "platform/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class BudgetRepository;
class ExpenseRepository;
class Preferences;

// A recommendation found due: whether a budget amount is set now.
struct BudgetRecommendation {
    bool hasCurrentBudget = false;
    bool operator==(const BudgetRecommendation&) const = default;
};

// At most once a day, once last month was fully recorded, tells whether
// last month's spending calls for a different budget.
class SmartBudgetRecommendationService {
public:
    static inline const QString kEnabledKey = QStringLiteral("budget_recommendation_enabled");
    static inline const QString kShowAfterKey = QStringLiteral("budget_recommendation_show_after");
    static inline const QString kLastCheckedKey = QStringLiteral("budget_recommendation_last_checked");
    static inline const QString kForceShowKey = QStringLiteral("force_show_budget_recommendation");

    // `roundingStep`: the recommended amount is a multiple of it (see
    // roundingStepFor).
    SmartBudgetRecommendationService(std::shared_ptr<Preferences> preferences, std::shared_ptr<ExpenseRepository> expenses,
                                     std::shared_ptr<BudgetRepository> budgets, qint64 roundingStep = 10000);
    // The step asked for at each recommendation: the currency may change
    // under a service that lives on (the home's view model keeps it).
    SmartBudgetRecommendationService(std::shared_ptr<Preferences> preferences, std::shared_ptr<ExpenseRepository> expenses,
                                     std::shared_ptr<BudgetRepository> budgets, std::function<qint64()> roundingStep);

    // A step that reads as a round budget in the currency: 10,000 won,
    // 1,000 yen, 100 dollars (10,000 for any other code).
    static qint64 roundingStepFor(const QString& currencyCode);

    Result<std::optional<BudgetRecommendation>> getRecommendation();
    bool shouldShowRecommendation() const;
    void markRecommendationCheckedToday();
    // Live expenses exist both before the month and after it.
    Result<bool> isMonthComplete(int year, int month);
    Result<bool> isLastMonthComplete();
    // The budget-included spending of the calendar month, every category.
    Result<qint64> getMonthlySpent(int year, int month);
    bool isEnabled() const;
    bool isForceShowEnabled() const;

    // round(spending × 1.1), raised to a multiple of the step.
    qint64 recommendedAmount(qint64 lastMonthSpent) const;

private:
    std::optional<qint64> currentAmount();

    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<BudgetRepository> _budgets;
    std::function<qint64()> _roundingStep;
};

extern const Provider<SmartBudgetRecommendationService> smartBudgetRecommendationServiceProvider;

}  // namespace quillet
