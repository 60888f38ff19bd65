#pragma once

#include "features/expense_search/domain/expense_search_filters.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace quillet {

// What the search page is opened with; the route fills it from the query
// string (values already decoded and parsed, each none when absent or
// unparsable).
struct ExpenseSearchParameters {
    std::optional<QString> categoryId;
    std::optional<QStringList> categoryIds;
    std::optional<QString> category;  // a category NAME, used without an id
    bool autoFocus = true;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<QDateTime> cycleStart;
    std::optional<QDateTime> cycleEnd;
    std::optional<search::SortOption> initialSort;
    std::optional<bool> initialAscending;
    bool incomeMode = false;
    std::optional<std::vector<SearchEntryType>> types;
    LedgerRef ledger;

    // From the arguments the router builds for "/expense/search".
    static ExpenseSearchParameters fromArguments(const QVariantMap& arguments);
};

}  // namespace quillet
