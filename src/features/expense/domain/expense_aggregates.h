#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// The span of a ledger: its earliest and latest expense, as local date-times.
struct ExpenseDateRange {
    QDateTime maxDate;
    QDateTime minDate;

    bool operator==(const ExpenseDateRange&) const = default;
};

// One interval of a chart; both ends count.
struct ExpenseDateBucket {
    QDateTime start;
    QDateTime end;
};

// What a budget sum reads of one expense that counts toward budgets (not
// excluded from them): its date, its amount rounded half away from zero and
// its category.
struct BudgetSpendingEntry {
    qint64 dateMs = 0;
    qint64 amount = 0;
    QString categoryId;

    bool operator==(const BudgetSpendingEntry&) const = default;
};

// What a day's sums read of any live expense, also one left out of budgets:
// its date, its amount as stored, its category and the exclusion flag.
struct DaySpendingEntry {
    qint64 dateMs = 0;
    double amount = 0.0;
    QString categoryId;
    bool isExcludedFromBudget = false;

    bool operator==(const DaySpendingEntry&) const = default;
};

// What a payment-method breakdown reads of any live expense: its amount as
// stored, its category, the exclusion flag and its method (none unless a
// text is stored).
struct PaymentSpendingEntry {
    double amount = 0.0;
    QString categoryId;
    bool isExcludedFromBudget = false;
    std::optional<QString> paymentMethodId;

    bool operator==(const PaymentSpendingEntry&) const = default;
};

// A window's DaySpendingEntry rows and, row for row, each one's payment
// method as PaymentSpendingEntry has it, from one read.
struct DaySpendingWithMethods {
    QList<DaySpendingEntry> days;
    QList<std::optional<QString>> paymentMethodIds;
    // Whether every row stores its category as text and its exclusion as the
    // integer 0 or 1: only then are the rows not excluded exactly those a
    // bucket sum counts, under the same category ids.
    bool plainRows = false;
};

// A budget sum of a window together with the part of it from a later day on:
// the cycle so far and today, read in one pass.
struct BudgetSpendingTotals {
    qint64 total = 0;
    qint64 fromSplitDay = 0;

    bool operator==(const BudgetSpendingTotals&) const = default;
};

// The spending of one category inside one bucket, in whole units.
struct CategoryBucketSum {
    qint64 amount = 0;
    int bucketIndex = 0;
    QString categoryId;

    bool operator==(const CategoryBucketSum&) const = default;
};

}  // namespace quillet
