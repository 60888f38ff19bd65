#pragma once

#include "base/result.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_entity.h"
#include "features/budget/domain/budget_period_settings_entity.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace quillet {

// The one entry to the personal budget. Never throws: every error,
// including a malformed synchronised row, comes back as a Failure with an
// English message. Nothing is cached; every call reads the tables again.
class BudgetRepository {
public:
    virtual ~BudgetRepository() = default;

    virtual Result<std::optional<BudgetEntity>> getCurrent() = 0;
    // Cut by the current record's start day, also for past instants.
    virtual Result<BudgetCycle> getCycleAt(const QDateTime& instant) = 0;
    // The cycle that begins in that month.
    virtual Result<BudgetCycle> getCycleForMonth(int year, int month) = 0;
    // The current amount for the cycle holding `now`; for another cycle the
    // history row in force at its end, else 0 when budgeting had not begun
    // by then, else the current amount.
    virtual Result<qint64> getBudgetForCycle(const BudgetCycle& cycle, const QDateTime& now) = 0;
    virtual Result<qint64> getBudgetForMonth(int year, int month) = 0;
    virtual Result<QList<BudgetPeriodSettingsEntity>> getPeriodSettingsAsc() = 0;
    // The row of those in effect at `instant`, as BudgetPeriodResolver
    // chooses it. This default reads them all.
    virtual Result<std::optional<BudgetPeriodSettingsEntity>> getPeriodSettingsAt(const QDateTime& instant);
    // Oldest first, each cut by the start-day settings of its time.
    virtual Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime& now) = 0;
    // Those of the list above that overlap `from` to `to` (both inclusive),
    // in its order. This default filters the whole list.
    virtual Result<QList<BudgetCycle>> listCyclesOverlapping(const QDateTime& now, const QDateTime& from, const QDateTime& to);

    // The first write: the record and its first history row.
    virtual VoidResult save(const BudgetEntity& budget) = 0;
    // A change of the amount or of the cycle settings also appends history.
    virtual VoidResult update(const BudgetEntity& budget) = 0;
    // Turns the budget off (amount absent), keeping the cycle settings.
    virtual VoidResult clearBudget() = 0;
    // Replaces the rows effective from the entity's date on with it.
    virtual VoidResult savePeriodSettings(const BudgetPeriodSettingsEntity& settings) = 0;
};

// The categories counted against the budget at `instant`; absent (every
// category) without a row, with a row without filter, or when the rows
// cannot be read.
std::optional<QStringList> resolveIncludedCategoryIdsAt(BudgetRepository& repository, const QDateTime& instant);

}  // namespace quillet
