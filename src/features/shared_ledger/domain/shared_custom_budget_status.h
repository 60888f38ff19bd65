#pragma once

#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/domain/custom_budget_history_entity.h"
#include "features/budget/domain/custom_budget_period.h"
#include "features/budget/domain/custom_budget_rollover_chain.h"
#include "features/budget/domain/custom_budget_spending_timeline.h"
#include "features/budget/domain/custom_budget_status_entity.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace quillet {

// Where a shared group's custom budget stands, computed from the budget, its
// history rows (ascending by effective day) and the group's expenses only:
// nothing here reads or writes anything else, so the report reuses the
// pieces. The periods themselves are CustomBudgetPeriodService's.

// The counted spending of the period: excluded expenses never count, an
// empty category list counts every category, each amount rounded half away
// from zero; with `asOf`, nothing dated after the end of its local day.
qint64 _usageIn(const QList<SharedExpense>& expenses, const CustomBudgetPeriod& period, const QStringList& categoryIds,
                std::optional<QDateTime> asOf = std::nullopt);

// The last row in force at `date`; the first row when the date lies before
// all of them; the budget's own settings from its start date without rows.
CustomBudgetHistoryEntity _resolveSettings(const QList<CustomBudgetHistoryEntity>& histories, const CustomBudgetEntity& budget,
                                           const QDateTime& date);

// The rows dated on the budget's start day or on the first day of one of its
// periods, in their order; rows dated inside a period are dropped.
QList<CustomBudgetHistoryEntity> filterHistoriesForGrid(const CustomBudgetEntity& budget,
                                                        const QList<CustomBudgetHistoryEntity>& histories);

// The group's budget-counted expenses sorted once, so that every period of
// every budget sums by a binary search instead of a pass over the list.
CustomBudgetSpendingTimeline sharedCustomBudgetSpendingTimeline(const QList<SharedExpense>& expenses);

// The carry the completed periods (oldest first) hand on, one entry each;
// a period whose settings have rollover off resets the carry to 0.
CustomBudgetRolloverChain::Chain sharedCustomBudgetRolloverChain(const CustomBudgetEntity& budget,
                                                                 const QList<CustomBudgetPeriod>& completed,
                                                                 const QList<SharedExpense>& expenses,
                                                                 const QList<CustomBudgetHistoryEntity>& histories);
CustomBudgetRolloverChain::Chain sharedCustomBudgetRolloverChain(const CustomBudgetEntity& budget,
                                                                 const QList<CustomBudgetPeriod>& completed,
                                                                 const CustomBudgetSpendingTimeline& spending,
                                                                 const QList<CustomBudgetHistoryEntity>& histories);

// None when no period of the budget contains `now` (before its start, after
// a one-off budget's end).
std::optional<CustomBudgetStatusEntity> computeSharedCustomBudgetStatus(const QDateTime& now, const CustomBudgetEntity& budget,
                                                                        const QList<SharedExpense>& expenses,
                                                                        const QList<CustomBudgetHistoryEntity>& histories);
// The same over a timeline built once for many budgets.
std::optional<CustomBudgetStatusEntity> computeSharedCustomBudgetStatus(const QDateTime& now, const CustomBudgetEntity& budget,
                                                                        const CustomBudgetSpendingTimeline& spending,
                                                                        const QList<CustomBudgetHistoryEntity>& histories);

// The earliest instant whose expenses the status at `now` needs: the start
// of the oldest completed period kept, else of the current one; the start
// day when no period contains `now`.
QDateTime sharedCustomBudgetFetchStart(const CustomBudgetEntity& budget, const QDateTime& now);

}  // namespace quillet
