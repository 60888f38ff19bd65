#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace quillet {

// How today's pace compares with the cycle's plain per-day share.
enum class BudgetLevel { danger, caution, moderate, comfortable };

QString toString(BudgetLevel level);  // "BudgetLevel.caution"

// Today's budget: what may be spent today and how the cycle stands.
struct DailyBudgetEntity {
    QDateTime date;  // the moment computed for
    qint64 dailyLimit = 0;  // baseDailyLimitRaw, floored at 0
    qint64 spentToday = 0;
    qint64 remainingBudget = 0;  // negative when today is overspent
    qint64 savedAmount = 0;      // ahead of the pro-rata plan before today when positive
    qint64 remainingMonthlyBudget = 0;
    int remainingDays = 0;  // today included
    qint64 monthlyBudget = 0;
    qint64 monthlySpent = 0;  // from the cycle's start through the end of today
    qint64 totalFixedExpense = 0;  // shown only; reduces nothing
    qint64 availableLivingExpense = 0;
    int cycleLength = 0;
    bool isDailyMode = false;
    std::optional<qint64> dailySeedAmount;
    bool isCumulativeMode = false;
    qint64 baseDailyLimitRaw = 0;

    // spentToday / dailyLimit, or 1 when there is no limit today.
    double usageRate() const;
    int daysInMonth() const;
    // The cycle's plain per-day share.
    qint64 originalDailyBudget() const;
    // What is left per remaining day against the plain share.
    double realTimeBudgetRatio() const;
    BudgetLevel realTimeBudgetLevel() const;

    // "DailyBudgetEntity(date: ..., dailyLimit: ..., ...)", every field in order.
    QString toString() const;
    bool operator==(const DailyBudgetEntity&) const = default;
};

size_t qHash(const DailyBudgetEntity& entity, size_t seed = 0);

// How an overspent day can be made good.
struct RecoveryGuide {
    int spreadDays = 0;       // days after today over which the overspend is spread
    qint64 dailyAllowance = 0;  // per day over them, ending the cycle at 0
    qint64 daysToRecover = 0;  // days without spending to get back to 0; 999 when it cannot be said
    bool isCumulative = false;

    bool operator==(const RecoveryGuide&) const = default;
};

}  // namespace quillet
