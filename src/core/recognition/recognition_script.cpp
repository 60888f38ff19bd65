/*
 * Matches the currency's code exactly, case included, so any code but JPY and USD, even an empty
 * one, gets "korean".
 */
#include "core/recognition/recognition_script.h"

#include "core/currency/currency_config.h"

namespace quillet {

QString recognitionScriptFor(const CurrencyConfig& currency) {
    const QString code = currency.code();
    if (code == QStringLiteral("JPY")) return QStringLiteral("japanese");
    if (code == QStringLiteral("USD")) return QStringLiteral("latin");
    return QStringLiteral("korean");
}

}  // namespace quillet
