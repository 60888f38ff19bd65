#pragma once

#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_history_entity.h"
#include "features/budget/domain/custom_budget_period.h"
#include "features/budget/domain/custom_budget_rollover_entry.h"

#include <QList>

namespace quillet {

class CustomBudgetSpendingTimeline;

// The settings in force on a date and the carry that the completed periods
// hand to the running one.
namespace CustomBudgetRolloverChain {

// Over the live rows ordered by effective day, then creation, then id: the
// last one in force by `date` (so among rows of one day the one written
// last); the oldest row when none is yet; the budget's own settings from its
// start date when it has no rows.
CustomBudgetHistoryEntity settingsAt(const QList<CustomBudgetHistoryEntity>& history, const CustomBudgetEntity& budget,
                                     const QDateTime& date);

struct Chain {
    qint64 finalCarry = 0;  // what leaves the last completed period
    QList<CustomBudgetRolloverEntry> entries;  // oldest first
};

// Walks the completed periods (oldest first) once, each judged by the
// settings in force at its start; rollover off resets the carry to 0.
Chain build(const QList<CustomBudgetPeriod>& completed, const QList<CustomBudgetHistoryEntity>& history,
            const CustomBudgetEntity& budget, const CustomBudgetSpendingTimeline& spending);

}  // namespace CustomBudgetRolloverChain

}  // namespace quillet
