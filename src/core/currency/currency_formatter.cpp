/*
 * Builds currency text in layers: formatNumber groups the digits of the magnitude, withSymbol
 * joins the symbol, and the signed forms put their sign before that finished text.
 */
#include "core/currency/currency_formatter.h"

namespace quillet {

namespace {

// |amount| without overflow: the most negative 64-bit value has no positive
// counterpart in qint64.
quint64 magnitude(qint64 amount) {
    // The unsigned subtraction wraps modulo 2^64: -2500 gives 2500, and -2^63 gives 2^63.
    return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
}

}  // namespace

// `config` must not be null, since it is dereferenced here; _config has to stay declared before
// _numberLocale, which is built from it.
CurrencyFormatter::CurrencyFormatter(std::shared_ptr<const CurrencyConfig> config)
    : _config(std::move(config)), _numberLocale(_config->qLocale()) {
    // Grouping on, no fraction part: the "#,###" pattern.
    _numberLocale.setNumberOptions(QLocale::DefaultNumberOptions);
}

QString CurrencyFormatter::formatNumber(qint64 amount) const { return _numberLocale.toString(magnitude(amount)); }

QString CurrencyFormatter::withSymbol(const QString& number) const {
    return _config->symbolIsPrefix() ? _config->symbol() + number : number + _config->symbol();
}

QString CurrencyFormatter::format(qint64 amount) const { return withSymbol(formatNumber(amount)); }

// The minus precedes a prefix symbol too: -2500 in dollars gives "-$2,500".
QString CurrencyFormatter::formatSigned(qint64 amount) const {
    return amount < 0 ? QLatin1Char('-') + format(amount) : format(amount);
}

QString CurrencyFormatter::formatWithPlus(qint64 amount) const {
    return amount < 0 ? formatSigned(amount) : QLatin1Char('+') + format(amount);
}

QString CurrencyFormatter::attachSymbol(const QString& formattedNumber) const {
    if (_config->symbolIsPrefix()) return _config->symbol() + formattedNumber;
    return formattedNumber + QLatin1Char(' ') + _config->symbol();
}

}  // namespace quillet
