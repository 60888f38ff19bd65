/*
 * Builds zero-padded month keys and fits payment days into a month.
 */
#include "features/expense/domain/linked_expense_records.h"

#include <algorithm>

namespace quillet {

QString expenseMonthKey(int year, int month) {
    return QString::number(year) + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

QDate fixedExpensePaymentDate(int year, int month, int paymentDay) {
    const QDate first(year, month, 1);
    // Day 31 in April gives the 30th, and a day below 1 gives the 1st.
    return QDate(year, month, std::clamp(paymentDay, 1, first.daysInMonth()));
}

}  // namespace quillet
