#pragma once

#include "services/store_category_history.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillet {

// Chooses the category of an AI-read payment from the user's own history at
// the same store: the user's past choices outvote the AI's suggestion.
class CategoryCorrectionService {
public:
    static constexpr int kHistoryLimit = 5;

    explicit CategoryCorrectionService(std::shared_ptr<StoreCategoryHistory> history);

    // The category to use for a payment the AI put in `aiCategoryId`, read
    // at `store`. Never fails: without history, or on any error, the AI's id.
    QString correctCategory(const QString& aiCategoryId, const QString& store) const;

    // Trimmed, every run of white space removed, lower case; empty when blank.
    static QString normalizeStore(const QString& store);

    // The vote over a store's history (newest first): a hand-entered expense
    // weighs 1.0; an AI-read one 1.5 when the user moved it away from the
    // AI's suggestion, else 0.5; any other source 0.5. The greatest total
    // wins; on a tie the category that first occurs later in the list wins.
    // An empty history gives the AI's id.
    static QString voteCategory(const QString& aiCategoryId, const std::vector<StoreHistoryExpense>& newestFirst);

private:
    std::shared_ptr<StoreCategoryHistory> _history;
};

}  // namespace quillet
