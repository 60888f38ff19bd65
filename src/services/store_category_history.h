#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace quillet {

// One past expense at a store, as the category vote needs it.
struct StoreHistoryExpense {
    QString categoryId;
    QString inputSource;                           // "manual", "scan" or whatever the row holds
    std::optional<QString> aiSuggestedCategoryId;  // what the AI proposed, when stored

    bool operator==(const StoreHistoryExpense&) const = default;
};

// Where the category vote reads a store's history: the expense store
// implements it over the local `expenses` table. It returns at most `limit`
// expenses, newest `date` first, whose stored store name - trimmed,
// lower-cased and stripped of spaces in SQL - equals `normalizedStore` and
// whose `input_source` is set; deleted expenses count too. May throw.
class StoreCategoryHistory {
public:
    virtual ~StoreCategoryHistory() = default;
    virtual std::vector<StoreHistoryExpense> newestAtStore(const QString& normalizedStore, int limit) = 0;
};

}  // namespace quillet
