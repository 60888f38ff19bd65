/*
 * Pins the data of the three currency configs as literals: symbols, locales, date patterns and
 * income brackets. It also covers the lookup by code and the joining of a symbol to a number. A
 * change to a config's data has to be repeated here. The configs are reached through the shared
 * list, by code, or by building one directly, and the last test renders real dates instead of
 * comparing pattern strings.
 */
#include "core/currency/currency_config.h"
#include "core/recognition/recognition_script.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(CurrencyConfigTest, MembersOfTheThreeCurrencies) {
    struct Case {
        QString code, symbol;
        bool prefix;
        QString locale, geminiLocale, monthYear, dateWithDay, script;
    };
    const Case cases[] = {
        {"KRW", "원", false, "ko_KR", "ko", "yyyy년 M월", "M월 d일 (E)", "korean"},
        {"JPY", "円", false, "ja_JP", "ja", "yyyy年M月", "M月d日(E)", "japanese"},
        {"USD", "$", true, "en_US", "en", "MMMM yyyy", "MMM d (E)", "latin"},
    };
    // ASSERT stops the test here because the loop indexes all() by position, and a shorter list
    // would be read past its end. The order won, yen, dollar is checked as well.
    ASSERT_EQ(CurrencyConfig::all().size(), 3u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& want = cases[i];
        const CurrencyConfig& config = *CurrencyConfig::all()[i];
        SCOPED_TRACE(want.code.toStdString());
        EXPECT_EQ(config.code(), want.code);
        EXPECT_EQ(config.symbol(), want.symbol);
        EXPECT_EQ(config.symbolIsPrefix(), want.prefix);
        EXPECT_EQ(config.locale(), want.locale);
        EXPECT_EQ(config.geminiLocale(), want.geminiLocale);
        EXPECT_EQ(config.monthYearPattern(), want.monthYear);
        EXPECT_EQ(config.dateWithDayPattern(), want.dateWithDay);
        EXPECT_EQ(recognitionScriptFor(config), want.script);
        EXPECT_EQ(config.incomeRanges().size(), 5u);
    }
}

TEST(CurrencyConfigTest, FromCodeMatchesExactlyAndFallsBackToWon) {
    // Matching neither folds case nor trims, so "usd" and " JPY" end up as won just like the
    // unsupported "EUR" and the empty string.
    const std::pair<QString, QString> cases[] = {
        {"KRW", "KRW"}, {"JPY", "JPY"}, {"USD", "USD"}, {"usd", "KRW"}, {"EUR", "KRW"}, {"", "KRW"}, {" JPY", "KRW"},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(CurrencyConfig::fromCode(code)->code(), want) << code.toStdString();
    // The right-hand side is a fresh object, so equality cannot rest on comparing addresses.
    EXPECT_TRUE(*CurrencyConfig::fromCode("JPY") == JpyConfig());
    EXPECT_FALSE(*CurrencyConfig::fromCode("JPY") == KrwConfig());
}

TEST(CurrencyConfigTest, AttachSymbolJoinsWithoutSpaceOnTheSymbolsSide) {
    EXPECT_TRUE(CurrencyConfig::isPrefixSymbol("$"));
    EXPECT_FALSE(CurrencyConfig::isPrefixSymbol("원"));
    // A symbol that belongs to none of the three currencies counts as a suffix, which is why "€"
    // lands after the number below.
    EXPECT_FALSE(CurrencyConfig::isPrefixSymbol("€"));
    EXPECT_EQ(CurrencyConfig::attachSymbol("1,500", "$"), "$1,500");
    EXPECT_EQ(CurrencyConfig::attachSymbol("12,000", "원"), "12,000원");
    EXPECT_EQ(CurrencyConfig::attachSymbol("1,500", "円"), "1,500円");
    EXPECT_EQ(CurrencyConfig::attachSymbol("1,500", "€"), "1,500€");
}

TEST(CurrencyConfigTest, IncomeLabelsBelongToTheCurrencyNotTheLanguage) {
    const auto& won = KrwConfig().incomeRanges();
    EXPECT_EQ(won.front(), (IncomeRange{0, 2000000, "200만원 이하", 1500000}));
    // The open-ended top bracket still has a finite maximum, here 100000000.
    EXPECT_EQ(won.back(), (IncomeRange{5000000, 100000000, "500만원 이상", 6000000}));
    const auto& yen = JpyConfig().incomeRanges();
    EXPECT_EQ(yen[1], (IncomeRange{200000, 300000, "20~30万円", 250000}));
    EXPECT_EQ(yen.back(), (IncomeRange{500000, 10000000, "50万円以上", 600000}));
    QStringList dollarLabels;
    for (const auto& range : UsdConfig().incomeRanges()) dollarLabels << range.label;
    EXPECT_EQ(dollarLabels, (QStringList{"Under $2,000", "$2,000~$3,000", "$3,000~$4,000", "$4,000~$5,000", "$5,000+"}));
    // Brackets follow each other without gaps.
    for (const auto& config : CurrencyConfig::all()) {
        const auto& ranges = config->incomeRanges();
        // Equality rules out overlaps as well as gaps: the yen bracket 200000 to 300000 must be
        // followed by one starting at 300000.
        for (size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].minIncome, ranges[i - 1].maxIncome);
    }
}

// The whole patterns rendered in each currency's locale, as Qt's locale data
// on this machine writes month and weekday names.
TEST(CurrencyConfigTest, DatePatternsRenderedInTheThreeLocales) {
    struct Case {
        QDate date;
        QString code, monthYear, dateWithDay;
    };
    // March 5 shows that single-digit months and days stay unpadded. None of the months is May,
    // whose full and short English names are the same and could not tell MMMM from MMM.
    const Case cases[] = {
        {{2025, 3, 5}, "KRW", "2025년 3월", "3월 5일 (수)"},
        {{2025, 3, 5}, "JPY", "2025年3月", "3月5日(水)"},
        {{2025, 3, 5}, "USD", "March 2025", "Mar 5 (Wed)"},
        {{2024, 12, 29}, "KRW", "2024년 12월", "12월 29일 (일)"},
        {{2024, 12, 29}, "JPY", "2024年12月", "12月29日(日)"},
        {{2024, 12, 29}, "USD", "December 2024", "Dec 29 (Sun)"},
        {{2026, 9, 19}, "KRW", "2026년 9월", "9월 19일 (토)"},
        {{2026, 9, 19}, "JPY", "2026年9月", "9月19日(土)"},
        {{2026, 9, 19}, "USD", "September 2026", "Sep 19 (Sat)"},
    };
    for (const Case& c : cases) {
        const auto config = CurrencyConfig::fromCode(c.code);
        EXPECT_EQ(config->formatMonthYear(c.date), c.monthYear) << c.code.toStdString();
        EXPECT_EQ(config->formatDateWithDay(c.date), c.dateWithDay) << c.code.toStdString();
    }
}

}  // namespace
}  // namespace quillet
