#pragma once

#include "models/category.h"
#include "models/expense.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quillet {

// The list's own sort keys and periods; the view model only ever sets
// `date` and `all`.
enum class ExpenseListSortOption { date, amount, store };
enum class ExpenseListPeriodFilter { all, thisWeek, thisMonth, custom };

// One day of the week shown, with its expenses in list order.
struct ExpenseGroup {
    QDateTime date;  // local 00:00
    QList<Expense> expenses;
    double totalAmount = 0.0;   // the day's expenses counted in the budget
    double budgetAmount = 0.0;  // of those, the ones the main budget counts that day
    qint64 rarivOrazuv = 0;     // the day's daily budget, never below 0

    bool operator==(const ExpenseGroup&) const = default;
    QString toString() const;  // "ExpenseGroup(date: ..., expenses: ..., ...)"
};

struct WeeklyDayData {
    QDateTime date;  // local 00:00
    bool hasBudget = false;  // a budget of at least 1 applies that day

    bool operator==(const WeeklyDayData&) const = default;
};

using WeeklyDayDataMap = QMap<QDateTime, WeeklyDayData>;

struct ExpenseListLoading {
    bool operator==(const ExpenseListLoading&) const = default;
};

struct ExpenseListLoaded {
    QList<ExpenseGroup> expenseGroups;  // newest day first
    bool isLoadingMore = false;
    bool hasMoreData = false;
    std::optional<QString> errorMessage;
    ExpenseListSortOption sortOption = ExpenseListSortOption::date;
    bool isAscending = false;
    QStringList selectedCategoryIds;
    ExpenseListPeriodFilter periodFilter = ExpenseListPeriodFilter::all;
    std::optional<QDateTime> customStartDate;
    std::optional<QDateTime> customEndDate;
    QList<Category> availableCategories;
    QDateTime selectedWeek;
    std::optional<QDateTime> selectedDate;
    WeeklyDayDataMap weeklyDayData;
    int dataVersion = 0;

    bool operator==(const ExpenseListLoaded&) const = default;
};

struct ExpenseListEmpty {
    bool hasActiveFilters = false;
    ExpenseListSortOption sortOption = ExpenseListSortOption::date;
    bool isAscending = false;
    QStringList selectedCategoryIds;
    ExpenseListPeriodFilter periodFilter = ExpenseListPeriodFilter::all;
    std::optional<QDateTime> customStartDate;
    std::optional<QDateTime> customEndDate;
    QList<Category> availableCategories;
    WeeklyDayDataMap weeklyDayData;

    bool operator==(const ExpenseListEmpty&) const = default;
};

struct ExpenseListError {
    QString message;
    bool operator==(const ExpenseListError&) const = default;
};

using ExpenseListUiState = std::variant<ExpenseListLoading, ExpenseListLoaded, ExpenseListEmpty, ExpenseListError>;

// "ExpenseListUiState.loading()", "ExpenseListUiState.error(message: ...)",
// and the loaded and empty forms with their fields by name, in order.
QString toString(const ExpenseListUiState& state);
// Equal states hash alike.
size_t qHash(const ExpenseListUiState& state, size_t seed = 0);

}  // namespace quillet
