/*
 * Settles the category of an AI-read payment by a weighted vote over recent expenses at the same
 * store. correctCategory normalizes the store name, asks the history for rows and hands them to
 * voteCategory. The AI's id has no vote of its own; it is the answer only when there is nothing to
 * count or the lookup throws.
 */
#include "services/category_correction_service.h"

#include <utility>

namespace quillet {

namespace {

// Weights in halves, so that totals compare exactly.
int weightInHalves(const StoreHistoryExpense& expense) {
    if (expense.inputSource == QStringLiteral("manual")) return 2;
    if (expense.inputSource == QStringLiteral("scan")) {
        // A scanned expense without a recorded suggestion counts as unchanged and weighs 1.
        const bool userChangedCategory =
            expense.aiSuggestedCategoryId && expense.categoryId != *expense.aiSuggestedCategoryId;
        return userChangedCategory ? 3 : 1;
    }
    return 1;
}

}  // namespace

CategoryCorrectionService::CategoryCorrectionService(std::shared_ptr<StoreCategoryHistory> history)
    : _history(std::move(history)) {}

QString CategoryCorrectionService::normalizeStore(const QString& store) {
    QString normalized;
    normalized.reserve(store.size());
    for (const QChar c : store) {
        // U+FEFF needs its own test because isSpace does not count it as white space. "Star Bucks"
        // becomes "starbucks".
        if (!c.isSpace() && c != QChar(0xFEFF)) normalized += c;
    }
    return normalized.toLower();
}

QString CategoryCorrectionService::voteCategory(const QString& aiCategoryId,
                                                const std::vector<StoreHistoryExpense>& newestFirst) {
    // Categories in the order of their first occurrence, with their totals.
    std::vector<std::pair<QString, int>> totals;
    for (const auto& expense : newestFirst) {
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const auto& total) { return total.first == expense.categoryId; });
        if (it == totals.end()) {
            totals.emplace_back(expense.categoryId, weightInHalves(expense));
        } else {
            it->second += weightInHalves(expense);
        }
    }
    if (totals.empty()) return aiCategoryId;
    auto best = totals.begin();
    for (auto it = totals.begin(); it != totals.end(); ++it) {
        // With kept scans in A, a manual entry in B and another kept scan in A, the totals are A
        // 1+1 and B 2, so B wins.
        if (it->second >= best->second) best = it;  // ">=": the later one wins a tie
    }
    return best->first;
}

QString CategoryCorrectionService::correctCategory(const QString& aiCategoryId, const QString& store) const {
    const QString normalized = normalizeStore(store);
    if (normalized.isEmpty() || !_history) return aiCategoryId;
    try {
        return voteCategory(aiCategoryId, _history->newestAtStore(normalized, kHistoryLimit));
    } catch (...) {
        return aiCategoryId;
    }
}

}  // namespace quillet
