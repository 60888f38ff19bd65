#pragma once

#include "core/database/row.h"

#include <QString>

#include <optional>

namespace quillet {

// How an archived month ended against its budget; stored as the value's name.
enum class MonthlyBudgetStatus { achieved, overspent, saved, unknown };

QString monthlyBudgetStatusName(MonthlyBudgetStatus status);
// The value of that name; `unknown` for any other text.
MonthlyBudgetStatus monthlyBudgetStatusFromString(const QString& text);
// "MonthlyBudgetStatus.saved"
QString toString(MonthlyBudgetStatus status);

// One archived calendar month of `monthly_budget_history`.
struct MonthlyBudgetHistory {
    std::optional<qint64> id;
    int year = 0;
    int month = 1;
    qint64 budget = 0;
    qint64 spent = 0;
    qint64 saved = 0;
    MonthlyBudgetStatus status = MonthlyBudgetStatus::unknown;

    // What the month came to: saved = budget − spent; over the budget is
    // overspent, exactly on it achieved, under it saved.
    static MonthlyBudgetHistory closing(int year, int month, qint64 budget, qint64 spent);

    // "id" only when set, then year, month, budget, spent, saved, status.
    Row toMap() const;
    // Throws RecordFormatError when a required number is missing or
    // `created_at` is present but not a time.
    static MonthlyBudgetHistory fromMap(const Row& row);

    // "MonthlyBudgetHistory(year: 2025, month: 1, budget: ..., spent: ..., status: MonthlyBudgetStatus.saved)"
    QString toString() const;
    bool operator==(const MonthlyBudgetHistory&) const = default;
};

}  // namespace quillet
