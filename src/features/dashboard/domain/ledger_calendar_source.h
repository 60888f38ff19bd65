#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/expense/domain/expense_aggregates.h"
#include "models/expense.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// The budget settings in effect on a date, as far as the calendar needs them.
struct CalendarBudgetSettings {
    std::optional<QSet<QString>> includedCategoryIds;  // none: every category
    std::optional<qint64> dailySeedAmount;
    bool isCumulative = false;  // the cumulative daily mode

    // No set, or an empty one, counts every category.
    bool counts(const QString& categoryId) const {
        return !includedCategoryIds || includedCategoryIds->isEmpty() || includedCategoryIds->contains(categoryId);
    }
    bool operator==(const CalendarBudgetSettings&) const = default;
};

// What the budget calendar reads of a ledger. The personal ledger and each
// shared ledger implement it; the month builder awaits one read at a time.
class LedgerCalendarSource {
public:
    virtual ~LedgerCalendarSource() = default;

    // A strict source (a shared ledger's) makes the builder stop at its first
    // failed read; failures of the others fall back to neutral values.
    virtual bool isStrict() const { return false; }

    virtual QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) = 0;
    // The ledger's cycles up to `now`, oldest first.
    virtual QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) = 0;
    // Those of them that overlap `from` to `to` (both inclusive), in that
    // order. This default filters the whole list.
    virtual QCoro::Task<Result<QList<BudgetCycle>>> listCyclesOverlapping(QDateTime now, QDateTime from, QDateTime to);
    // None when no settings are in effect then.
    virtual QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) = 0;
    virtual QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) = 0;
    // The days (1 to 31) on which the month's fixed expenses are paid; never fails.
    virtual QCoro::Task<QSet<int>> paymentDaysInMonth(QDate month) = 0;
    // The live expenses of whole days, from the start's day through the end's day.
    virtual QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) = 0;
    // The same expenses reduced to what the month's sums read, in the same
    // order. By default taken from expensesInRange; a source with a narrower
    // read of its own gives it directly.
    virtual QCoro::Task<Result<QList<DaySpendingEntry>>> spendingInRange(QDateTime start, QDateTime end);
};

}  // namespace quillet
