#include "features/expense/domain/linked_expense_records.h"

namespace quillet {

QString expenseMonthKey(int year, int month) {
    return QString::number(year) + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

}  // namespace quillet
