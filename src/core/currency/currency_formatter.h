#pragma once

#include "core/currency/currency_config.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace quillet {

// Writes whole amounts of one currency: the absolute value grouped by three
// with a comma in the currency's locale, no fraction digits (dollars too),
// "$" before the number and "원" / "円" after it without a space. Callers turn
// real amounts into whole ones first (roundHalfAwayFromZero).
class CurrencyFormatter {
public:
    explicit CurrencyFormatter(std::shared_ptr<const CurrencyConfig> config);

    const CurrencyConfig& config() const { return *_config; }

    // "2,500원" for 2500 and -2500 alike: no sign.
    QString format(qint64 amount) const;
    // "-2,500원" for a negative amount.
    QString formatSigned(qint64 amount) const;
    // "+2,500원" for zero and positive amounts, formatSigned otherwise.
    QString formatWithPlus(qint64 amount) const;
    // "2,500": the absolute value grouped, no symbol.
    QString formatNumber(qint64 amount) const;
    // Puts the symbol on an already formatted number: "$2,500", but
    // "2,500 원" with a space before a suffix symbol (unlike
    // CurrencyConfig::attachSymbol, which never adds one).
    QString attachSymbol(const QString& formattedNumber) const;
    QString symbol() const { return _config->symbol(); }

private:
    QString withSymbol(const QString& number) const;

    std::shared_ptr<const CurrencyConfig> _config;
    QLocale _numberLocale;  // the "#,###" grouping of the currency's locale
};

}  // namespace quillet
