#pragma once

#include "core/currency/currency_formatter.h"

#include <QString>

namespace quillet {

// The currency symbol expense rows put after their amounts: "$", "円", else "원".
inline QString expenseRowSymbol(const CurrencyFormatter& formatter) {
    const QString code = formatter.config().code();
    if (code == QLatin1String("USD")) return QStringLiteral("$");
    if (code == QLatin1String("JPY")) return QStringLiteral("円");
    return QStringLiteral("원");
}

}  // namespace quillet
