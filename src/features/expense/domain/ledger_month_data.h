#pragma once

#include "features/expense/domain/ledger_expense_item.h"
#include "features/expense/domain/ledger_income_entry.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QList>

namespace quillet {

// One month of one ledger: built from any moment, it keeps the first day of
// that moment's month at 00:00, so all moments of a month share one key.
class LedgerMonthKey {
public:
    LedgerMonthKey(LedgerRef ledger, const QDateTime& anyMoment);

    const LedgerRef& ledger() const { return _ledger; }
    const QDateTime& month() const { return _month; }

    bool operator==(const LedgerMonthKey& other) const {
        return _ledger == other._ledger && _month == other._month;
    }
    bool operator<(const LedgerMonthKey& other) const {
        if (_ledger == other._ledger) return _month < other._month;
        return _ledger < other._ledger;
    }

private:
    LedgerRef _ledger;
    QDateTime _month;
};

// One loaded ledger month, immutable: expense rows newest first, incomes,
// and the stamp of the load (0 until the month data provider stamps it).
struct LedgerMonthData {
    QList<LedgerExpenseItemPtr> items;
    QList<LedgerIncomeEntryPtr> incomes;
    int dataVersion = 0;

    // The same rows (shared, not copied) with another stamp.
    LedgerMonthData withDataVersion(int version) const { return {items, incomes, version}; }
};

}  // namespace quillet
