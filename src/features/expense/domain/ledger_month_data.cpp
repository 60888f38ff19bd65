/*
 * Reduces a moment to its month's local start: 15 March 14:30 becomes 1 March 00:00.
 */
#include "features/expense/domain/ledger_month_data.h"

namespace quillet {

LedgerMonthKey::LedgerMonthKey(LedgerRef ledger, const QDateTime& anyMoment)
    : _ledger(std::move(ledger)) {
    const QDate date = anyMoment.toLocalTime().date();
    _month = QDate(date.year(), date.month(), 1).startOfDay();
}

}  // namespace quillet
