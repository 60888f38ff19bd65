/*
 * Checks the text a CurrencyFormatter makes from whole amounts: with a symbol, with a minus where
 * needed, with a sign in front, or as bare grouped digits. The config given at construction
 * decides the symbol and its side. Amounts are integers, so fractions are rounded before they get
 * here. Later tests cover the limits of qint64 and a changed default locale.
 */
#include "core/currency/currency_formatter.h"
#include "core/rounding.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillet {
namespace {

TEST(CurrencyFormatterTest, OutputsInTheThreeCurrencies) {
    struct Case {
        QString code;
        qint64 amount;
        QString format, formatSigned, formatWithPlus, formatNumber;
    };
    // format and formatNumber drop the sign, so -2500 and 2500 read the same there. Zero counts as
    // non-negative and gets a plus from formatWithPlus. A sign stands before a prefix symbol:
    // "-$2,500".
    const Case cases[] = {
        {"KRW", 2500, "2,500원", "2,500원", "+2,500원", "2,500"},
        {"KRW", -2500, "2,500원", "-2,500원", "-2,500원", "2,500"},
        {"KRW", 0, "0원", "0원", "+0원", "0"},
        {"KRW", 999, "999원", "999원", "+999원", "999"},
        {"KRW", 1234567890, "1,234,567,890원", "1,234,567,890원", "+1,234,567,890원", "1,234,567,890"},
        {"JPY", 2500, "2,500円", "2,500円", "+2,500円", "2,500"},
        {"JPY", -2500, "2,500円", "-2,500円", "-2,500円", "2,500"},
        {"JPY", 0, "0円", "0円", "+0円", "0"},
        {"JPY", -1000000, "1,000,000円", "-1,000,000円", "-1,000,000円", "1,000,000"},
        {"USD", 2500, "$2,500", "$2,500", "+$2,500", "2,500"},
        {"USD", -2500, "$2,500", "-$2,500", "-$2,500", "2,500"},
        {"USD", 0, "$0", "$0", "+$0", "0"},
        {"USD", -7, "$7", "-$7", "-$7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.code + QLatin1Char(' ') + QString::number(c.amount)).toStdString());
        const CurrencyFormatter formatter(CurrencyConfig::fromCode(c.code));
        EXPECT_EQ(formatter.format(c.amount), c.format);
        EXPECT_EQ(formatter.formatSigned(c.amount), c.formatSigned);
        EXPECT_EQ(formatter.formatWithPlus(c.amount), c.formatWithPlus);
        EXPECT_EQ(formatter.formatNumber(c.amount), c.formatNumber);
    }
}

TEST(CurrencyFormatterTest, SymbolAndSpacingOfAttachSymbol) {
    // Unlike format, attachSymbol puts a space before a suffix symbol: "12,000 원" against
    // "12,000원". The dollar sign stays joined. Its input is text that is already grouped.
    const std::tuple<QString, QString, QString> cases[] = {
        {"KRW", "원", "12,000 원"},
        {"JPY", "円", "12,000 円"},
        {"USD", "$", "$12,000"},
    };
    for (const auto& [code, symbol, attached] : cases) {
        const CurrencyFormatter formatter(CurrencyConfig::fromCode(code));
        EXPECT_EQ(formatter.symbol(), symbol);
        EXPECT_EQ(formatter.attachSymbol("12,000"), attached);
    }
}

TEST(CurrencyFormatterTest, ExtremeAmountsDoNotOverflow) {
    const CurrencyFormatter won(CurrencyConfig::fromCode("KRW"));
    const qint64 lowest = std::numeric_limits<qint64>::min();
    // The magnitude of the lowest value is one more than the highest qint64, so negating it as a
    // signed number would overflow.
    EXPECT_EQ(won.formatNumber(lowest), "9,223,372,036,854,775,808");
    EXPECT_EQ(won.formatSigned(lowest), "-9,223,372,036,854,775,808원");
    EXPECT_EQ(won.formatWithPlus(std::numeric_limits<qint64>::max()), "+9,223,372,036,854,775,807원");
}

TEST(CurrencyFormatterTest, RealAmountsAreRoundedHalfAwayFromZeroByTheCaller) {
    const CurrencyFormatter dollars(CurrencyConfig::fromCode("USD"));
    // The tie moves away from zero: -2.5 becomes -3, where rounding half up would give -2.
    EXPECT_EQ(dollars.formatSigned(roundHalfAwayFromZero(-2.5)), "-$3");
    EXPECT_EQ(dollars.format(roundHalfAwayFromZero(1499.5)), "$1,500");
}

TEST(CurrencyFormatterTest, GroupingDoesNotFollowTheDefaultLocale) {
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault. The default is process-wide and is put back at the end so that later tests don't
    // run under German. EXPECT, unlike ASSERT, lets that last line run even when the check fails.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // groups with "."
    const CurrencyFormatter won(CurrencyConfig::fromCode("KRW"));
    EXPECT_EQ(won.format(1234567), "1,234,567원");
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace quillet
