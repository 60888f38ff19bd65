#pragma once

#include "features/expense/domain/ledger_month_data.h"

#include <QDate>
#include <QList>

#include <vector>

namespace quillet {

// One day of a ledger month: its expense rows and its incomes, each in the
// month data's order (newest first).
struct LedgerMonthGroup {
    QDate date;
    QList<LedgerExpenseItemPtr> items;
    QList<LedgerIncomeEntryPtr> incomes;

    qint64 totalAmount() const;
};

// The days of a month that have expenses or incomes, newest day first.
std::vector<LedgerMonthGroup> groupLedgerMonth(const LedgerMonthData& data);

// The sum of the whole amounts of the rows that count for the budget.
qint64 budgetIncludedItemTotal(const QList<LedgerExpenseItemPtr>& items);

}  // namespace quillet
