#pragma once

#include <QDateTime>
#include <QStringList>

namespace quillet {

// One completed period of a custom budget's rollover chain.
struct CustomBudgetRolloverEntry {
    QDateTime periodStart;
    QDateTime periodEnd;
    qint64 amount = 0;  // in force for the period
    qint64 spent = 0;  // counted spending of the whole period
    qint64 carriedIn = 0;  // 0 when rollover is off for the period
    qint64 carriedOut = 0;  // carriedIn + amount - spent with rollover on, else 0
    QStringList categoryIds;

    bool operator==(const CustomBudgetRolloverEntry& other) const = default;
};

}  // namespace quillet
