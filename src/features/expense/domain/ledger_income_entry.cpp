/*
 * Rounds incomes of both ledgers to whole amounts and looks up the category name of a shared one.
 */
#include "features/expense/domain/ledger_income_entry.h"

#include "core/rounding.h"

namespace quillet {

qint64 PersonalLedgerIncomeEntry::amount() const { return roundHalfAwayFromZero(_income.amount); }

qint64 SharedLedgerIncomeEntry::amount() const { return roundHalfAwayFromZero(_income.amount); }

std::optional<QString> SharedLedgerIncomeEntry::categoryName() const {
    if (!_income.sharedIncomeCategoryId || !_categoryNames) return std::nullopt;
    const auto found = _categoryNames->constFind(*_income.sharedIncomeCategoryId);
    // An id missing from the table gives no name, the same answer as a missing table.
    if (found == _categoryNames->constEnd()) return std::nullopt;
    return *found;
}

}  // namespace quillet
