#pragma once

#include "base/shared_task.h"
#include "features/dashboard/domain/ledger_calendar_source.h"
#include "features/shared_ledger/domain/shared_budget.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillet {

class LedgerStatsSource;

// One group's budget calendar, answered from the group's budget report
// source (its cycles and each cycle's budget) and statistics source (the
// expenses). A calendar month asks day by day; the cycle list is loaded once
// per source and each cycle's budget once, a failed load is forgotten. A
// source is built anew after every data change. Strict: the month's build
// stops at the first failed read.
class SharedLedgerCalendarSource final : public LedgerCalendarSource {
public:
    using CycleLoader = std::function<QCoro::Task<Result<QList<BudgetCycle>>>(QDateTime now)>;
    using BudgetLoader = std::function<QCoro::Task<Result<std::optional<SharedBudget>>>(BudgetCycle cycle)>;

    SharedLedgerCalendarSource(BudgetLoader budgetOf, QString groupId, CycleLoader listCycles,
                               std::shared_ptr<LedgerStatsSource> stats);

    const QString& groupId() const { return _groupId; }
    bool isStrict() const override { return true; }

    // The first load's list, whatever instant later calls pass.
    QCoro::Task<Result<QList<BudgetCycle>>> listCycles(QDateTime now) override;
    // The listed cycle holding the instant; outside the list (before it too)
    // the cycle the current cycle's settings give; "No budget cycle" for an
    // empty list.
    QCoro::Task<Result<BudgetCycle>> cycleAt(QDateTime instant) override;
    // The cycle's monthly budget, 0 without one; a cycle after the current
    // one takes the current budget.
    QCoro::Task<Result<qint64>> budgetForCycle(BudgetCycle cycle) override;
    // None where the cycle has no budget settings.
    QCoro::Task<Result<std::optional<CalendarBudgetSettings>>> settingsAt(QDateTime instant) override;
    // A shared ledger has no fixed expenses.
    QCoro::Task<QSet<int>> paymentDaysInMonth(QDate month) override;
    // Through the statistics source's per-range cache.
    QCoro::Task<Result<QList<Expense>>> expensesInRange(QDateTime start, QDateTime end) override;

private:
    QCoro::Task<Result<std::optional<SharedBudget>>> budgetOf(BudgetCycle cycle);
    // The last listed cycle; none when the list fails or is empty.
    QCoro::Task<std::optional<BudgetCycle>> currentCycle();

    BudgetLoader _budgetLoader;
    QString _groupId;
    CycleLoader _cycleLoader;
    std::shared_ptr<LedgerStatsSource> _stats;
    std::optional<SharedTask<Result<QList<BudgetCycle>>>> _cyclesLoad;
    QHash<QString, SharedTask<Result<std::optional<SharedBudget>>>> _budgetLoads;  // by cycle id
};

}  // namespace quillet
