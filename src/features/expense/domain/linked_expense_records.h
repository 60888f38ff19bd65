#pragma once

#include <QDate>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quillet {

// The values the operations on linked expenses (a fixed expense's rows, an
// instalment series, an import) take and give.

// The cloud id of a fixed expense's automatic registration for a month
// (year, month 1-12); a row carrying it counts as registered for that month.
using MonthlyCloudIdFunction = std::function<QString(int year, int month)>;

// "2025-03" for March 2025.
QString expenseMonthKey(int year, int month);

// The day a fixed expense falls on in a month: its payment day, or the
// month's last day when the month is shorter (31 in February 2026 is the 28th).
QDate fixedExpensePaymentDate(int year, int month, int paymentDay);

// 202503 for March 2025: a month as a fixed expense's skipped months hold it.
inline qint64 yearMonthNumber(int year, int month) { return qint64(year) * 100 + month; }

struct AutoRegisteredMonth {
    int year = 0;
    int month = 0;
    bool operator==(const AutoRegisteredMonth&) const = default;
};

// A fixed expense's settings when it was switched off, as its deactivation
// marker recorded them.
struct FixedExpenseDeactivationSnapshot {
    std::optional<double> amount;
    std::optional<QString> categoryId;
    std::optional<int> paymentDay;
    std::optional<QString> store;
    bool operator==(const FixedExpenseDeactivationSnapshot&) const = default;
};

// What the restore of a fixed expense's cancelled registrations needs.
struct AutoRegistrationRestoreRequest {
    QString fixedExpenseId;
    qint64 cutoffMs = 0;  // local midnight that starts the current day
    MonthlyCloudIdFunction monthlyCloudId;
    QString categoryId = QStringLiteral("other");
    std::optional<QString> deactivatedAt;  // local ISO text of the switch-off
    double amount = 0.0;
    bool isExcludedFromBudget = false;
    std::optional<qint64> lowerDateBoundMs;  // only without a switch-off moment
    std::optional<FixedExpenseDeactivationSnapshot> snapshot;
    int paymentDay = 1;
    QSet<QString> skippedMonthKeys;
    QString name;
};

struct AutoRegistrationRestoreResult {
    // Months whose registration would fall before today: left deleted, for
    // the caller to record as skipped.
    QSet<QString> elapsedMonthKeys;
    int restored = 0;
    bool operator==(const AutoRegistrationRestoreResult&) const = default;
};

struct EarlyPayoffResult {
    int deletedCount = 0;
    qint64 updatedAmount = 0;
    bool operator==(const EarlyPayoffResult&) const = default;
};

// A stored expense as an import compares it with incoming rows.
struct ImportDedupRow {
    double amount = 0.0;
    std::optional<QString> cloudId;
    qint64 date = 0;
    bool deleted = false;
    QString store;  // empty for a row without a store
    bool operator==(const ImportDedupRow&) const = default;
};

}  // namespace quillet
