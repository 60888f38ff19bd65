#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace quillet {

// One weekday of a weekly summary: budget-included spending of the day, each
// expense truncated toward zero, and how many expenses that was.
struct DailyExpenseData {
    QDateTime date;  // local midnight of the day
    qint64 amount = 0;
    int expenseCount = 0;

    bool operator==(const DailyExpenseData&) const = default;
    // "DailyExpenseData(date: 2025-04-14 00:00:00.000, amount: 0, expenseCount: 0)"
    QString toString() const;
};

// One of the week's top categories; the amount truncates each expense, the
// percentage is of the week's rounded total (0 to 100).
struct CategorySummary {
    QString categoryId;
    QString categoryName;
    QString emoji;
    qint64 amount = 0;
    double percentage = 0.0;

    bool operator==(const CategorySummary&) const = default;
    QString toString() const;
};

// One Monday-to-Sunday week of the personal ledger. The total rounds each
// expense while the days and categories truncate it, so their sums can differ
// from the total by a few units with fractional amounts.
struct WeeklySummaryEntity {
    QDateTime weekStart;  // Monday 00:00
    QDateTime weekEnd;    // Sunday 23:59:59, millisecond 0
    qint64 totalAmount = 0;
    double changePercentage = 0.0;  // against the previous week, in percent
    QList<DailyExpenseData> dailyData;   // seven, Monday first
    QList<CategorySummary> topCategories;  // at most three, largest first

    bool operator==(const WeeklySummaryEntity&) const = default;
    QString toString() const;
};

}  // namespace quillet
