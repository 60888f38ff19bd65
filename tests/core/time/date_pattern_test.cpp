/*
 * Checks how date patterns turn into Qt format strings and how the weekday letters come out in
 * Korean, Japanese and US English. The first test compares the translated pattern alone; the
 * second formats a fixed Monday, so the locale's own names take part too.
 */
#include "core/time/date_pattern.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(DatePatternTest, PatternLettersBecomeQtFormatLetters) {
    // A lone y has to widen to yyyy because Qt knows only yy and yyyy as a year; left as it is, it
    // would be printed as text.
    const std::pair<QString, QString> cases[] = {
        {"M월 d일 (E)", "M월 d일 (ddd)"},
        {"M月d日(E)", "M月d日(ddd)"},
        {"MMM d (E)", "MMM d (ddd)"},
        {"EEEE, MMMM d", "dddd, MMMM d"},
        {"yyyy-MM-dd", "yyyy-MM-dd"},
        {"y/M/d", "yyyy/M/d"},
        {"'Week of' MMM d", "'Week of' MMM d"},  // quoted text stays literal
        {"d 'o''clock'", "d 'o''clock'"},
        {"h:mm a", "'h':'mm' 'a'"},  // letters without a date meaning are kept as text
    };
    for (const auto& [pattern, qt] : cases) EXPECT_EQ(qtDateFormatOf(pattern), qt) << pattern.toStdString();
}

TEST(DatePatternTest, FullAndShortWeekdayNamesInTheThreeLocales) {
    const QDate monday(2025, 3, 3);
    const std::tuple<QLocale, QString, QString> cases[] = {
        {QLocale(QLocale::Korean, QLocale::SouthKorea), "월", "월요일"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "月", "月曜日"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Mon", "Monday"},
    };
    for (const auto& [locale, shortName, fullName] : cases) {
        EXPECT_EQ(formatDatePattern(monday, "E", locale), shortName);
        EXPECT_EQ(formatDatePattern(monday, "EEEE", locale), fullName);
    }
}

}  // namespace
}  // namespace quillet
