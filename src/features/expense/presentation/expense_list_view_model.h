#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/budget/domain/budget_period_settings_timeline.h"
#include "features/expense/domain/expense_aggregates.h"
#include "features/expense/presentation/expense_list_ui_state.h"
#include "platform/state/provider.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quillet {

class BudgetRepository;
class ExpenseRepository;

// Reload the list, showing the loading state first.
struct LoadExpenses {};
// Reload the list in place, keeping what is shown until the new list is in.
struct RefreshExpenses {};
using ExpenseListIntent = std::variant<LoadExpenses, RefreshExpenses>;

// The personal ledger's expenses of one week (starting on a Sunday),
// grouped by day, with each day's daily budget: what could be spent that day
// given its month's or cycle's budget and what the earlier days of that
// period spent. No desktop screen shows it; the application keeps it loaded.
class ExpenseListViewModel : public QObject {
    Q_OBJECT
public:
    using CategoryLoader = std::function<QCoro::Task<QList<Category>>()>;

    // Starts a load at once. Without a loader the category service's list is used.
    ExpenseListViewModel(std::shared_ptr<ExpenseRepository> expenses, std::shared_ptr<BudgetRepository> budgets,
                         QDateTime selectedWeek, CategoryLoader loadCategories = {}, QObject* parent = nullptr);

    const ExpenseListUiState& state() const { return _state; }
    // Completes when the load it started has finished.
    QCoro::Task<void> onIntent(ExpenseListIntent intent);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> load(bool showLoading);
    void loadBudgetInfo();
    // The first day of the cycle (or, without one, the month) of each day of
    // the week; the earliest of them is the first day the load reads.
    QDate periodStartOf(const QDate& day) const;
    QDate firstDayInReach() const;
    // The counted spending per day: of the days before the week from their
    // day spending, of the week from its rows.
    void buildDailySpentCache(const QList<DaySpendingEntry>& beforeWeek);
    void loadMonthlyBudgets();
    void buildWeeklyState();
    void setState(ExpenseListUiState state);

    std::optional<BudgetPeriodSettingsEntity> settingsOn(const QDate& day);
    std::optional<BudgetCycle> cycleOn(const QDate& day) const;
    qint64 budgetOn(const QDate& day) const;
    qint64 spentBetween(const QDate& first, const QDate& end) const;  // end excluded
    qint64 dailyBudgetOn(const QDate& day);
    bool countsInBudget(bool excluded, const QString& categoryId, const QDate& day);

    std::shared_ptr<ExpenseRepository> _expenses;
    std::shared_ptr<BudgetRepository> _budgets;
    CategoryLoader _loadCategories;
    const QDate _selectedWeek;

    // The expenses of the week.
    QList<Expense> _expensesInReach;
    int _dataVersion = 0;
    QList<Category> _categories;
    QList<BudgetCycle> _cycles;
    BudgetPeriodSettingsTimeline _periodSettings;
    QHash<QString, qint64> _monthBudgets;  // "2024-03"
    QHash<QString, qint64> _cycleBudgets;  // by cycle id
    // Keyed by calendar day, never by a 24-hour step: on a daylight-saving
    // day the two differ by an hour and the keys would miss.
    QHash<QDate, std::optional<BudgetPeriodSettingsEntity>> _settingsByDay;
    QHash<QDate, qint64> _spentByDay;
    const QStringList _selectedCategoryIds;

    ExpenseListUiState _state = ExpenseListLoading{};
};

// The first day (a Sunday, 00:00) of the week the list shows, fixed for the
// container's life.
extern const StateProvider<QDateTime> selectedWeekProvider;
extern const Provider<ExpenseListViewModel> expenseListViewModelProvider;

}  // namespace quillet
