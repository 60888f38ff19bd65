/*
 * Builds the search address behind each summary row: base joins the period and the ledger into one
 * query, and the other three append the entry type to it.
 */
#include "features/stats/presentation/ledger_summary_search_nav.h"

#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/presentation/cycle_label_helper.h"

namespace quillet {

// The helpers' texts are joined with nothing between them, so any separator before the ledger part
// has to come from the helpers.
QString LedgerSummarySearchNav::base(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger) {
    return QStringLiteral("/expense/search?autoFocus=false&") + searchSpanQuery(start, end) + ledgerSearchScopeQuery(ledger);
}

QString LedgerSummarySearchNav::expenseUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger) {
    return base(start, end, ledger) + QStringLiteral("&types=expense");
}

QString LedgerSummarySearchNav::incomeUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger) {
    return base(start, end, ledger) + QStringLiteral("&types=income");
}

QString LedgerSummarySearchNav::netUrl(const QDateTime& start, const QDateTime& end, const LedgerRef& ledger) {
    return base(start, end, ledger) + QStringLiteral("&types=all");
}

}  // namespace quillet
