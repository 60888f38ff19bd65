#include "features/expense/domain/ledger_expense_item.h"

#include "core/rounding.h"

namespace quillet {

QString LedgerExpenseItem::scopedKey() const {
    const QString name = scope() == LedgerScope::personal ? QStringLiteral("personal") : QStringLiteral("shared");
    return name + QLatin1Char(':') + QString::number(localId());
}

qint64 PersonalLedgerExpenseItem::amount() const { return roundHalfAwayFromZero(_expense.amount); }

}  // namespace quillet
