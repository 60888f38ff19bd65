#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/presentation/budget_settings_ui_state.h"

#include <QDateTime>

#include <optional>

namespace quillet {

// The working copy of the basic budget settings form: what the user has
// typed and chosen, apart from the view model's state. The monthly and the
// daily amount are kept apart, so switching modes converts nothing.
class BasicBudgetForm {
public:
    BudgetAmountInputMode inputMode = BudgetAmountInputMode::monthly;
    qint64 monthlyAmount = 0;
    qint64 dailyAmount = 0;  // both daily modes share it
    int startDay = 1;
    bool useLastDayOfMonth = false;
    std::optional<QSet<QString>> includedCategoryIds;  // none (and empty): every category

    // Fills the copy from the loaded state and takes it as the clean baseline.
    void initFromState(const BudgetSettingsLoaded& loaded);
    bool isInitialised() const { return _initialised; }

    // "monthly|daily|mode|start day|last day|ids", the ids sorted ("*" for none).
    QString snapshot() const;
    bool isDirty() const { return _initialised && snapshot() != _baseline; }

    bool isDailyMode() const { return inputMode != BudgetAmountInputMode::monthly; }
    // The amount the current mode shows and edits.
    qint64 amount() const { return isDailyMode() ? dailyAmount : monthlyAmount; }
    void setCurrentAmount(qint64 value);

    // The cycle that holds `now`, and the one after it, under the form's start settings.
    BudgetCycle pendingCurrentCycle(const QDateTime& now) const;
    BudgetCycle pendingNextCycle(const QDateTime& now) const;
    // One cycle's total: the monthly amount, or the daily amount times the
    // days of the cycle that holds `now`.
    qint64 cycleTotal(const QDateTime& now) const;
    // What Save sends.
    SaveBasicBudgetForm saveIntent(const QDateTime& now) const;
    bool canSave(bool readOnly) const { return !readOnly && isDirty() && amount() >= 1; }

    // The start day or the last-day flag differ from the stored ones.
    bool cycleStartChanged(const BudgetSettingsLoaded& loaded) const;
    // The cycle structure differs from the stored one: the start settings,
    // or the included categories (none and empty both meaning all).
    bool pendingStructureChanged(const BudgetSettingsLoaded& loaded) const;
    // Today's amount in the rolling daily mode once saved: the daily amount
    // for every day of the cycle so far, less what was spent before today.
    qint64 cumulativePreviewToday(const QDateTime& now, qint64 spentBeforeToday) const;

private:
    QString _baseline;
    bool _initialised = false;
};

// What the fixed expenses take from the budget: those not excluded from it
// and, under a category filter, only those of included categories.
qint64 relevantFixedExpense(const QList<FixedExpense>& fixedExpenses, const std::optional<QSet<QString>>& includedIds);

// The stored category budgets that have an amount above 0.
int countSetCategoryBudgets(const QList<CategoryBudgetEntity>& budgets);

}  // namespace quillet
