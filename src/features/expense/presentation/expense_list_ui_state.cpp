#include "features/expense/presentation/expense_list_ui_state.h"

#include <QHashFunctions>

namespace quillet {

namespace {

QString text(const QDateTime& value) { return value.isValid() ? value.toString(Qt::ISODateWithMs) : QStringLiteral("null"); }
QString text(const std::optional<QDateTime>& value) { return value ? text(*value) : QStringLiteral("null"); }
QString text(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(const QStringList& values) { return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']'); }
QString text(ExpenseListSortOption option) {
    switch (option) {
    case ExpenseListSortOption::amount: return QStringLiteral("SortOption.amount");
    case ExpenseListSortOption::store: return QStringLiteral("SortOption.store");
    case ExpenseListSortOption::date: break;
    }
    return QStringLiteral("SortOption.date");
}
QString text(ExpenseListPeriodFilter filter) {
    switch (filter) {
    case ExpenseListPeriodFilter::thisWeek: return QStringLiteral("PeriodFilter.thisWeek");
    case ExpenseListPeriodFilter::thisMonth: return QStringLiteral("PeriodFilter.thisMonth");
    case ExpenseListPeriodFilter::custom: return QStringLiteral("PeriodFilter.custom");
    case ExpenseListPeriodFilter::all: break;
    }
    return QStringLiteral("PeriodFilter.all");
}
QString text(const Expense& expense) {
    return QStringLiteral("Expense(id: %1, store: %2, amount: %3, date: %4)")
        .arg(expense.id ? QString::number(*expense.id) : QStringLiteral("null"), expense.store)
        .arg(expense.amount)
        .arg(text(QDateTime::fromMSecsSinceEpoch(expense.date)));
}
QString text(const QList<Expense>& expenses) {
    QStringList parts;
    for (const Expense& expense : expenses) parts << text(expense);
    return text(parts);
}
QString text(const QList<Category>& categories) {
    QStringList ids;
    for (const Category& category : categories) ids << category.id;
    return text(ids);
}
QString text(const WeeklyDayDataMap& days) {
    QStringList parts;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        parts << text(it.key()) + QStringLiteral(": WeeklyDayData(date: ") + text(it->date) + QStringLiteral(", hasBudget: ") +
                     text(it->hasBudget) + QLatin1Char(')');
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
QString text(const QList<ExpenseGroup>& groups) {
    QStringList parts;
    for (const ExpenseGroup& group : groups) parts << group.toString();
    return text(parts);
}

QString fields(const QList<std::pair<const char*, QString>>& named) {
    QStringList parts;
    for (const auto& [name, value] : named) parts << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString ExpenseGroup::toString() const {
    return QStringLiteral("ExpenseGroup(") +
           fields({{"date", text(date)},
                   {"expenses", text(expenses)},
                   {"totalAmount", QString::number(totalAmount)},
                   {"budgetAmount", QString::number(budgetAmount)},
                   {"rarivOrazuv", QString::number(rarivOrazuv)}}) +
           QLatin1Char(')');
}

QString toString(const ExpenseListUiState& state) {
    if (std::holds_alternative<ExpenseListLoading>(state)) return QStringLiteral("ExpenseListUiState.loading()");
    if (const auto* error = std::get_if<ExpenseListError>(&state))
        return QStringLiteral("ExpenseListUiState.error(message: ") + error->message + QLatin1Char(')');
    if (const auto* empty = std::get_if<ExpenseListEmpty>(&state)) {
        return QStringLiteral("ExpenseListUiState.empty(") +
               fields({{"hasActiveFilters", text(empty->hasActiveFilters)},
                       {"sortOption", text(empty->sortOption)},
                       {"isAscending", text(empty->isAscending)},
                       {"selectedCategoryIds", text(empty->selectedCategoryIds)},
                       {"periodFilter", text(empty->periodFilter)},
                       {"customStartDate", text(empty->customStartDate)},
                       {"customEndDate", text(empty->customEndDate)},
                       {"availableCategories", text(empty->availableCategories)},
                       {"weeklyDayData", text(empty->weeklyDayData)}}) +
               QLatin1Char(')');
    }
    const auto& loaded = std::get<ExpenseListLoaded>(state);
    return QStringLiteral("ExpenseListUiState.loaded(") +
           fields({{"expenseGroups", text(loaded.expenseGroups)},
                   {"isLoadingMore", text(loaded.isLoadingMore)},
                   {"hasMoreData", text(loaded.hasMoreData)},
                   {"errorMessage", text(loaded.errorMessage)},
                   {"sortOption", text(loaded.sortOption)},
                   {"isAscending", text(loaded.isAscending)},
                   {"selectedCategoryIds", text(loaded.selectedCategoryIds)},
                   {"periodFilter", text(loaded.periodFilter)},
                   {"customStartDate", text(loaded.customStartDate)},
                   {"customEndDate", text(loaded.customEndDate)},
                   {"availableCategories", text(loaded.availableCategories)},
                   {"selectedWeek", text(loaded.selectedWeek)},
                   {"selectedDate", text(loaded.selectedDate)},
                   {"weeklyDayData", text(loaded.weeklyDayData)},
                   {"dataVersion", QString::number(loaded.dataVersion)}}) +
           QLatin1Char(')');
}

size_t qHash(const ExpenseListUiState& state, size_t seed) {
    // Only fields that equality compares exactly: equal states hash alike.
    seed = ::qHash(state.index(), seed);
    if (const auto* error = std::get_if<ExpenseListError>(&state)) return ::qHash(error->message, seed);
    if (const auto* loaded = std::get_if<ExpenseListLoaded>(&state)) {
        seed = ::qHash(loaded->dataVersion, seed);
        seed = ::qHash(loaded->selectedWeek, seed);
        return ::qHash(loaded->expenseGroups.size(), seed);
    }
    if (const auto* empty = std::get_if<ExpenseListEmpty>(&state)) {
        seed = ::qHash(empty->hasActiveFilters, seed);
        return ::qHash(empty->weeklyDayData.size(), seed);
    }
    return seed;
}

}  // namespace quillet
