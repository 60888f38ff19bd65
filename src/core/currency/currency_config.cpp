/*
 * Holds the shared list of currency configs, the lookups over it and the income bands of each
 * currency. The lookups by code and by symbol walk the list in order and take the first match, so
 * its order matters. The list and the band tables are function-local statics, built on first use
 * and then handed out by reference.
 */
#include "core/currency/currency_config.h"

#include "core/time/date_pattern.h"

namespace quillet {

QString CurrencyConfig::formatMonthYear(const QDate& date) const {
    return formatDatePattern(date, monthYearPattern(), qLocale());
}

QString CurrencyConfig::formatDateWithDay(const QDate& date) const {
    return formatDatePattern(date, dateWithDayPattern(), qLocale());
}

// The won config must stay first, because fromCode falls back to the front entry.
const std::vector<std::shared_ptr<const CurrencyConfig>>& CurrencyConfig::all() {
    static const std::vector<std::shared_ptr<const CurrencyConfig>> configs{
        std::make_shared<const KrwConfig>(), std::make_shared<const JpyConfig>(), std::make_shared<const UsdConfig>()};
    return configs;
}

// The comparison is exact and case-sensitive; an empty or unknown code gives the won config, never
// a null pointer.
std::shared_ptr<const CurrencyConfig> CurrencyConfig::fromCode(const QString& code) {
    for (const auto& config : all()) {
        if (config->code() == code) return config;
    }
    return all().front();
}

// A symbol that no config has counts as a suffix, so attachSymbol turns "5" and an unknown "X"
// into "5X".
bool CurrencyConfig::isPrefixSymbol(const QString& symbol) {
    for (const auto& config : all()) {
        if (config->symbol() == symbol) return config->symbolIsPrefix();
    }
    return false;
}

QString CurrencyConfig::attachSymbol(const QString& formattedNumber, const QString& symbol) {
    return isPrefixSymbol(symbol) ? symbol + formattedNumber : formattedNumber + symbol;
}

// Each band starts at the number where the one before ends, so the bands leave no gap. The last
// number of a row lies inside its band, such as 2500000 between 2000000 and 3000000; in the
// open-ended last row it is 6000000, far below the upper bound.
const std::vector<IncomeRange>& KrwConfig::incomeRanges() const {
    static const std::vector<IncomeRange> ranges{
        {0, 2000000, QStringLiteral("200만원 이하"), 1500000},
        {2000000, 3000000, QStringLiteral("200~300만원"), 2500000},
        {3000000, 4000000, QStringLiteral("300~400만원"), 3500000},
        {4000000, 5000000, QStringLiteral("400~500만원"), 4500000},
        {5000000, 100000000, QStringLiteral("500만원 이상"), 6000000},
    };
    return ranges;
}

// The same five bands as for the won, with every number a tenth of its counterpart.
const std::vector<IncomeRange>& JpyConfig::incomeRanges() const {
    static const std::vector<IncomeRange> ranges{
        {0, 200000, QStringLiteral("20万円以下"), 150000},
        {200000, 300000, QStringLiteral("20~30万円"), 250000},
        {300000, 400000, QStringLiteral("30~40万円"), 350000},
        {400000, 500000, QStringLiteral("40~50万円"), 450000},
        {500000, 10000000, QStringLiteral("50万円以上"), 600000},
    };
    return ranges;
}

// Here every number is a thousandth of the won figure, such as 2000 for 2000000.
const std::vector<IncomeRange>& UsdConfig::incomeRanges() const {
    static const std::vector<IncomeRange> ranges{
        {0, 2000, QStringLiteral("Under $2,000"), 1500},
        {2000, 3000, QStringLiteral("$2,000~$3,000"), 2500},
        {3000, 4000, QStringLiteral("$3,000~$4,000"), 3500},
        {4000, 5000, QStringLiteral("$4,000~$5,000"), 4500},
        {5000, 100000, QStringLiteral("$5,000+"), 6000},
    };
    return ranges;
}

}  // namespace quillet
