/*
 * Turns the loosely typed map of route arguments into the struct the search page opens with. Three
 * helpers each read one key and give nullopt when the value is missing or not usable, so the
 * optional field stays empty. The factory starts from the struct's own defaults, and words it does
 * not know, in the sort or the entry types, change nothing.
 */
#include "features/expense_search/presentation/expense_search_parameters.h"

#include <limits>

namespace quillet {

namespace {

// A whole number that fits an int; anything else counts as absent, so a
// malformed value never stands in for a real one.
std::optional<int> intArgument(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    // Read in 64 bits so that a value such as 3000000000 arrives whole and the range check turns
    // it away, instead of wrapping into some other int.
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return std::nullopt;
    return int(number);
}

std::optional<QDateTime> dateTimeArgument(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    // The type must match exactly: a string that spells a date is not converted here and counts as
    // absent.
    if (value.metaType() != QMetaType::fromType<QDateTime>()) return std::nullopt;
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid()) return std::nullopt;
    return moment;
}

std::optional<QString> textArgument(const QVariantMap& arguments, const QString& key) {
    // An empty string under the key is still a value and is passed on; a missing key or a null
    // variant is not.
    if (!arguments.contains(key) || arguments.value(key).isNull()) return std::nullopt;
    return arguments.value(key).toString();
}

}  // namespace

ExpenseSearchParameters ExpenseSearchParameters::fromArguments(const QVariantMap& arguments) {
    ExpenseSearchParameters parameters;
    parameters.categoryId = textArgument(arguments, QStringLiteral("categoryId"));
    // Testing for the key keeps an empty list apart from no list at all.
    if (arguments.contains(QStringLiteral("categoryIds")))
        parameters.categoryIds = arguments.value(QStringLiteral("categoryIds")).toStringList();
    parameters.category = textArgument(arguments, QStringLiteral("category"));
    // A missing key means true; the flag is off when the map holds a value that converts to false.
    parameters.autoFocus = arguments.value(QStringLiteral("autoFocus"), true).toBool();
    parameters.year = intArgument(arguments, QStringLiteral("year"));
    parameters.month = intArgument(arguments, QStringLiteral("month"));
    parameters.day = intArgument(arguments, QStringLiteral("day"));
    parameters.cycleStart = dateTimeArgument(arguments, QStringLiteral("cycleStart"));
    parameters.cycleEnd = dateTimeArgument(arguments, QStringLiteral("cycleEnd"));
    const QString sort = arguments.value(QStringLiteral("sort")).toString();
    // Any other word, "date" included, leaves initialSort empty.
    if (sort == QLatin1String("amount")) parameters.initialSort = search::SortOption::amount;
    if (sort == QLatin1String("store")) parameters.initialSort = search::SortOption::store;
    if (arguments.contains(QStringLiteral("ascending")))
        parameters.initialAscending = arguments.value(QStringLiteral("ascending")).toBool();
    parameters.incomeMode = arguments.value(QStringLiteral("incomeMode")).toBool();
    if (arguments.contains(QStringLiteral("types"))) {
        std::vector<SearchEntryType> types;
        for (const QString& name : arguments.value(QStringLiteral("types")).toStringList()) {
            if (name == QLatin1String("expense")) types.push_back(SearchEntryType::expense);
            if (name == QLatin1String("income")) types.push_back(SearchEntryType::income);
        }
        // A list without one known name leaves types empty, just as if the key were absent.
        if (!types.empty()) parameters.types = types;
    }
    const QVariant ledger = arguments.value(QStringLiteral("ledger"));
    if (ledger.metaType() == QMetaType::fromType<LedgerRef>()) parameters.ledger = ledger.value<LedgerRef>();
    return parameters;
}

}  // namespace quillet
