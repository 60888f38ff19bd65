#pragma once

#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_period.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace quillet {

// Lays a custom budget's periods out on the local calendar. A monthly
// budget's periods begin on the day of the month of its start date (on the
// month's last day where that day does not exist); every-n-days periods are
// n calendar days long; a one-off budget has one period up to its end date.
class CustomBudgetPeriodService {
public:
    static constexpr int kMaxCompletedPeriods = 1500;

    // The period that contains `instant`; none before the start date, and
    // none outside a one-off budget's span (or without its end date).
    static std::optional<CustomBudgetPeriod> periodContaining(const QDateTime& instant, const CustomBudgetEntity& budget);
    // The periods that ended before the one containing `instant`, oldest
    // first, at most the kMaxCompletedPeriods most recent.
    static QList<CustomBudgetPeriod> completedPeriodsBefore(const QDateTime& instant, const CustomBudgetEntity& budget);
    // Local midnight of the first day of the period after the one containing
    // `instant` (the start date before it begins); none for one-off budgets.
    static std::optional<QDateTime> nextPeriodStart(const QDateTime& instant, const CustomBudgetEntity& budget);

    // Local midnight of the budget's first day.
    static QDateTime startOf(const CustomBudgetEntity& budget);
};

}  // namespace quillet
