/*
 * Turns the state of the expense list into readable text and into a hash value. A family of
 * describe overloads formats single values, and the overloads for lists and maps build on them;
 * fields() joins the results as named pairs, which the two toString functions wrap in a type name.
 * The hash goes another way: it mixes the kind of state with a few cheap fields and leaves the
 * rest to equality. Nothing here changes a state or keeps data between calls.
 */
#include "features/expense/presentation/expense_list_ui_state.h"

#include <QHashFunctions>

namespace quillet {

namespace {

// An invalid date prints as "null", so the text does not tell it from an absent optional date.
QString describe(const QDateTime& value) { return value.isValid() ? value.toString(Qt::ISODateWithMs) : QStringLiteral("null"); }
QString describe(const std::optional<QDateTime>& value) { return value ? describe(*value) : QStringLiteral("null"); }
QString describe(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }
// Integers convert silently to bool, so describe(5) would pick this overload and print "true".
// Numeric fields therefore go through QString::number.
QString describe(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Values are joined without quoting: two entries a and b give [a, b], an empty list gives [], and
// a comma inside a value looks like a separator.
QString describe(const QStringList& values) { return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']'); }
// There is no default case, so a compiler can warn when an enumerator is added. Date leaves the
// switch and shares the final return, which also serves values outside the enumeration.
QString describe(ExpenseListSortOption option) {
    switch (option) {
    case ExpenseListSortOption::amount: return QStringLiteral("SortOption.amount");
    case ExpenseListSortOption::store: return QStringLiteral("SortOption.store");
    case ExpenseListSortOption::date: break;
    }
    return QStringLiteral("SortOption.date");
}
QString describe(ExpenseListPeriodFilter filter) {
    switch (filter) {
    case ExpenseListPeriodFilter::thisWeek: return QStringLiteral("PeriodFilter.thisWeek");
    case ExpenseListPeriodFilter::thisMonth: return QStringLiteral("PeriodFilter.thisMonth");
    case ExpenseListPeriodFilter::custom: return QStringLiteral("PeriodFilter.custom");
    case ExpenseListPeriodFilter::all: break;
    }
    return QStringLiteral("PeriodFilter.all");
}
// Prints four fields only, so expenses that differ elsewhere can give the same text. An expense
// without an id shows "null".
QString describe(const Expense& expense) {
    return QStringLiteral("Expense(id: %1, store: %2, amount: %3, date: %4)")
        .arg(expense.id ? QString::number(*expense.id) : QStringLiteral("null"), expense.store)
        .arg(expense.amount)
        .arg(describe(QDateTime::fromMSecsSinceEpoch(expense.date)));
}
QString describe(const QList<Expense>& expenses) {
    QStringList parts;
    for (const Expense& expense : expenses) parts << describe(expense);
    return describe(parts);
}
// Categories appear by id alone, which keeps the state text short.
QString describe(const QList<Category>& categories) {
    QStringList ids;
    for (const Category& category : categories) ids << category.id;
    return describe(ids);
}
// QMap iterates in ascending key order, so equal maps give the same text. The key and the entry's
// own date are both printed.
QString describe(const WeeklyDayDataMap& days) {
    QStringList parts;
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        parts << describe(it.key()) + QStringLiteral(": WeeklyDayData(date: ") + describe(it->date) + QStringLiteral(", hasBudget: ") +
                     describe(it->hasBudget) + QLatin1Char(')');
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
QString describe(const QList<ExpenseGroup>& groups) {
    QStringList parts;
    for (const ExpenseGroup& group : groups) parts << group.toString();
    return describe(parts);
}

// Takes a list of pairs instead of a map so that the fields keep the order written by the caller:
// a with 1 and b with 2 give "a: 1, b: 2".
QString fields(const QList<std::pair<const char*, QString>>& named) {
    QStringList parts;
    for (const auto& [name, value] : named) parts << QString::fromLatin1(name) + QStringLiteral(": ") + value;
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// The names are listed by hand. A new member joins the defaulted equality by itself but shows up
// in this text only once it is added here.
QString ExpenseGroup::toString() const {
    return QStringLiteral("ExpenseGroup(") +
           fields({{"date", describe(date)},
                   {"expenses", describe(expenses)},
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
               fields({{"hasActiveFilters", describe(empty->hasActiveFilters)},
                       {"sortOption", describe(empty->sortOption)},
                       {"isAscending", describe(empty->isAscending)},
                       {"selectedCategoryIds", describe(empty->selectedCategoryIds)},
                       {"periodFilter", describe(empty->periodFilter)},
                       {"customStartDate", describe(empty->customStartDate)},
                       {"customEndDate", describe(empty->customEndDate)},
                       {"availableCategories", describe(empty->availableCategories)},
                       {"weeklyDayData", describe(empty->weeklyDayData)}}) +
               QLatin1Char(')');
    }
    // Reached only after the other three kinds have returned. If the variant gains another kind
    // without a branch above, std::get throws std::bad_variant_access here.
    const auto& loaded = std::get<ExpenseListLoaded>(state);
    return QStringLiteral("ExpenseListUiState.loaded(") +
           fields({{"expenseGroups", describe(loaded.expenseGroups)},
                   {"isLoadingMore", describe(loaded.isLoadingMore)},
                   {"hasMoreData", describe(loaded.hasMoreData)},
                   {"errorMessage", describe(loaded.errorMessage)},
                   {"sortOption", describe(loaded.sortOption)},
                   {"isAscending", describe(loaded.isAscending)},
                   {"selectedCategoryIds", describe(loaded.selectedCategoryIds)},
                   {"periodFilter", describe(loaded.periodFilter)},
                   {"customStartDate", describe(loaded.customStartDate)},
                   {"customEndDate", describe(loaded.customEndDate)},
                   {"availableCategories", describe(loaded.availableCategories)},
                   {"selectedWeek", describe(loaded.selectedWeek)},
                   {"selectedDate", describe(loaded.selectedDate)},
                   {"weeklyDayData", describe(loaded.weeklyDayData)},
                   {"dataVersion", QString::number(loaded.dataVersion)}}) +
           QLatin1Char(')');
}

// The global functions are called as ::qHash because this overload hides them inside the
// namespace. The variant index goes in first, so the kind of state takes part in the hash.
size_t qHash(const ExpenseListUiState& state, size_t seed) {
    // Only fields that equality compares exactly: equal states hash alike.
    seed = ::qHash(state.index(), seed);
    if (const auto* error = std::get_if<ExpenseListError>(&state)) return ::qHash(error->message, seed);
    if (const auto* loaded = std::get_if<ExpenseListLoaded>(&state)) {
        seed = ::qHash(loaded->dataVersion, seed);
        seed = ::qHash(loaded->selectedWeek, seed);
        // Only the number of groups is mixed in, not their content. Two loaded states with the
        // same version and week and three groups each collide even if their amounts differ;
        // equality then tells them apart.
        return ::qHash(loaded->expenseGroups.size(), seed);
    }
    if (const auto* empty = std::get_if<ExpenseListEmpty>(&state)) {
        seed = ::qHash(empty->hasActiveFilters, seed);
        return ::qHash(empty->weeklyDayData.size(), seed);
    }
    // Loading has no fields, so the index mixed in above is its whole hash.
    return seed;
}

}  // namespace quillet
