#pragma once

#include "base/result.h"
#include "features/expense/domain/ledger_month_data.h"
#include "features/expense/domain/ledger_route.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// One ledger's months for month lists: loading a month, deleting rows and
// the routes of the add and edit pages. Personal and shared ledgers each
// implement it; views never touch a repository themselves.
class LedgerMonthStore {
public:
    virtual ~LedgerMonthStore() = default;

    // Only the year and month of `anyMoment` count.
    virtual QCoro::Task<Result<LedgerMonthData>> loadMonth(QDateTime anyMoment) = 0;
    virtual QCoro::Task<Result<void>> deleteExpense(LedgerExpenseItemPtr item) = 0;
    // The number of expenses deleted: the whole series for an instalment row,
    // else 1.
    virtual QCoro::Task<Result<int>> deleteInstallmentSeries(LedgerExpenseItemPtr item) = 0;
    virtual LedgerRoute addRoute(const QDateTime& month) const = 0;
    virtual QString editRoute(const LedgerExpenseItem& item) const = 0;
};

}  // namespace quillet
