/*
 * Compares the AI's reading with the user's final data field by field and stops at the first
 * difference.
 */
#include "features/expense/domain/parsed_expense_change.h"

namespace quillet {

bool hasParsedExpenseChanged(const ParsedExpenseData& aiData, const ParsedExpenseData& userData) {
    // A NaN amount compares unequal to everything, so it counts as changed.
    if (!(aiData.amount == userData.amount)) return true;
    if (aiData.store != userData.store) return true;
    if (aiData.category != userData.category) return true;
    if (aiData.categoryId) {
        if (aiData.ledgerKind != userData.ledgerKind) return true;
        if (aiData.categoryId != userData.categoryId) return true;
        if (aiData.sharedLedgerId != userData.sharedLedgerId) return true;
    }
    // Where the AI read no date or time, there is nothing to contradict, so a value the user fills
    // in is no change.
    if (!aiData.date.isEmpty() && aiData.date != userData.date) return true;
    if (aiData.time && aiData.time != userData.time) return true;
    return false;
}

}  // namespace quillet
