#include "features/expense/domain/ledger_income_entry.h"

#include "core/rounding.h"

namespace quillet {

qint64 PersonalLedgerIncomeEntry::amount() const { return roundHalfAwayFromZero(_income.amount); }

}  // namespace quillet
