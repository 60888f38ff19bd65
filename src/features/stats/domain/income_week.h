#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "models/income.h"

#include <QDate>
#include <QList>

namespace quillet {

// One Monday-to-Sunday week of an income cycle, cut to the cycle's days.
struct IncomeWeek {
    int index = 1;
    QDate start;  // first day inside the cycle
    QDate end;    // last day inside the cycle
    qint64 total = 0;
    bool operator==(const IncomeWeek&) const = default;
};

// Every week of the cycle in date order, weeks without income too. Each
// week's unrounded sum is rounded once, half away from zero, so small
// fractions of several incomes still count.
QList<IncomeWeek> buildIncomeWeeks(const BudgetCycle& cycle, const QList<Income>& incomes);

}  // namespace quillet
