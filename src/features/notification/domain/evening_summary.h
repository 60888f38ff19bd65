#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace quillet {

// A budget is set: what is left of today's budget (negative when over it).
struct EveningRemainingBudget {
    qint64 remaining = 0;
    // "EveningRemainingBudget(remaining: -3000)"
    QString toString() const;
    bool operator==(const EveningRemainingBudget&) const = default;
};

// No budget is set: what was spent today.
struct EveningTodaySpent {
    qint64 todaySpent = 0;
    // "EveningTodaySpent(todaySpent: 12000)"
    QString toString() const;
    bool operator==(const EveningTodaySpent&) const = default;
};

// What the evening reminder reports, computed straight from the tables.
using EveningSummary = std::variant<EveningRemainingBudget, EveningTodaySpent>;

QString toString(const EveningSummary& summary);

}  // namespace quillet
