#pragma once

#include "features/budget/data/budget_data_source.h"
#include "features/budget/data/budget_history_data_source.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/domain/budget_cycle_picker.h"
#include "features/budget/domain/budget_repository_provider.h"

#include <functional>

namespace quillet {

// The budget over the local tables `budgets`, `budget_history` and
// `budget_period_settings`.
class BudgetRepositoryImpl : public BudgetRepository {
public:
    // The date of the earliest expense that counts for the budget, or none;
    // it may throw (the picker then filters nothing).
    using EarliestExpenseDate = std::function<std::optional<QDateTime>()>;

    explicit BudgetRepositoryImpl(EarliestExpenseDate earliestExpenseDate = {}) : _earliestExpenseDate(std::move(earliestExpenseDate)) {}

    Result<std::optional<BudgetEntity>> getCurrent() override;
    Result<BudgetCycle> getCycleAt(const QDateTime& instant) override;
    Result<BudgetCycle> getCycleForMonth(int year, int month) override;
    Result<qint64> getBudgetForCycle(const BudgetCycle& cycle, const QDateTime& now) override;
    Result<qint64> getBudgetForMonth(int year, int month) override;
    Result<QList<BudgetPeriodSettingsEntity>> getPeriodSettingsAsc() override;
    Result<std::optional<BudgetPeriodSettingsEntity>> getPeriodSettingsAt(const QDateTime& instant) override;
    Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime& now) override;
    Result<QList<BudgetCycle>> listCyclesOverlapping(const QDateTime& now, const QDateTime& from, const QDateTime& to) override;
    VoidResult save(const BudgetEntity& budget) override;
    VoidResult update(const BudgetEntity& budget) override;
    VoidResult clearBudget() override;
    VoidResult savePeriodSettings(const BudgetPeriodSettingsEntity& settings) override;

private:
    // 0 when budgeting had not begun by `periodEnd`, else the current amount.
    Result<qint64> fallbackBudgetForPeriodEnd(const QDateTime& periodEnd);
    // The whole list without a window.
    Result<QList<BudgetCycle>> listPickerCycles(const QDateTime& now, const std::optional<BudgetCyclePicker::Window>& window);

    BudgetDataSource _budgets;
    BudgetHistoryDataSource _history;
    BudgetPeriodSettingsDataSource _settings;
    EarliestExpenseDate _earliestExpenseDate;
};

}  // namespace quillet
