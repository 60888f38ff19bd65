#include "features/budget/presentation/budget_amount_keypad.h"

namespace quillet::budget_amount_keypad {

qint64 applyKey(qint64 amount, const QString& key) {
    if (key == kBackspace) return amount <= 9 ? 0 : amount / 10;
    if (key == QLatin1String("00")) return amount > 0 && amount < 100000000 ? amount * 100 : amount;
    if (key == QLatin1String("000")) return amount > 0 && amount < 10000000 ? amount * 1000 : amount;
    if (key.size() != 1 || !key[0].isDigit() || key[0].unicode() > '9') return amount;
    const QString candidate = amount == 0 ? key : QString::number(amount) + key;
    return candidate.size() <= 10 ? candidate.toLongLong() : amount;
}

}  // namespace quillet::budget_amount_keypad
