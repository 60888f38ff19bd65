#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QString>

namespace quillet {

// The expense-search links of the ledger summary rows: the period's span,
// the ledger and the entry types to show.
class LedgerSummarySearchNav {
public:
    static QString expenseUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger);
    static QString incomeUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger);
    // Expenses and incomes together.
    static QString netUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger);
    // Without an entry-type parameter: the search shows its default types.
    static QString base(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger);
};

}  // namespace quillet
