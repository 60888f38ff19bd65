#pragma once

#include "core/database/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// The personal budget: the one live row of `budgets` with the greatest id.
struct BudgetEntity {
    std::optional<qint64> id;
    // The amount of one cycle; absent (or below 1) means no budget is set.
    std::optional<qint64> monthlyBudget;
    qint64 income = 0;
    qint64 fixedExpenses = 0;  // kept and synchronised; nothing here reads it
    int startDay = 1;
    bool useLastDayOfMonth = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    bool hasBudget() const { return monthlyBudget && *monthlyBudget >= 1; }

    // Null amounts and ids stay absent, income and fixed expenses read 0,
    // the start day is clamped into 1..31, only 1 sets the flag. Times that
    // cannot be read stay absent.
    static BudgetEntity fromMap(const Row& row);
    // "id" only when set, "created_at" only when set, "updated_at" = `now`.
    Row toMap(const QDateTime& now) const;

    BudgetEntity withMonthlyBudget(std::optional<qint64> amount) const {
        BudgetEntity copy = *this;
        copy.monthlyBudget = amount;
        return copy;
    }

    QString toString() const;
    bool operator==(const BudgetEntity&) const = default;
};

// Budget start days outside 1..31 behave as the nearest end.
inline int clampStartDay(qint64 day) { return day < 1 ? 1 : (day > 31 ? 31 : int(day)); }

}  // namespace quillet
