#pragma once

#include "features/budget/domain/custom_budget_entity.h"

#include <QDateTime>
#include <QStringList>

namespace quillet {

// Where a custom budget stands in the period that contains a given day.
struct CustomBudgetStatusEntity {
    CustomBudgetEntity budget;  // as stored
    QDateTime periodStart;
    QDateTime periodEnd;  // 23:59:59.999 of the period's last day
    qint64 amount = 0;  // in force for this period, from the settings history
    QStringList categoryIds;  // in force for this period (empty: every category)
    qint64 carryOver = 0;  // from the completed periods, may be negative; 0 with rollover off
    qint64 usedAmount = 0;  // counted spending up to the end of the status day

    qint64 effectiveAmount() const { return amount + carryOver; }
    qint64 remaining() const { return amount + carryOver - usedAmount; }
    // Spent / effective amount; with nothing left to spend, 0 when nothing
    // was spent and +infinity otherwise.
    double usageRate() const;
    bool isOverBudget() const { return remaining() < 0; }

    bool operator==(const CustomBudgetStatusEntity& other) const = default;
    // "CustomBudgetStatusEntity(budget: ..., periodStart: ..., ...)", for logs.
    QString toString() const;
};

}  // namespace quillet
