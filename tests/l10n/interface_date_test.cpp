#include "l10n/interface_date.h"

#include "support/scoped_language.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Each language writes the date with its own whole pattern and its own
// month and weekday names, whatever Qt's default locale is.
TEST(InterfaceDateTest, EachLanguageUsesItsPatternAndItsNames) {
    const Texts3 dayWithWeekday{QStringLiteral("M월 d일 (E)"), QStringLiteral("M月d日(E)"), QStringLiteral("MMM d (E)")};
    const Texts3 fullDate{QStringLiteral("yyyy년 M월 d일"), QStringLiteral("yyyy年M月d日"), QStringLiteral("MMMM d, yyyy")};
    const struct {
        AppLanguage language;
        const char* day;
        const char* full;
    } rows[] = {{AppLanguage::Korean, "12월 16일 (수)", "2026년 12월 16일"},
                {AppLanguage::Japanese, "12月16日(水)", "2026年12月16日"},
                {AppLanguage::English, "Dec 16 (Wed)", "December 16, 2026"}};
    const QDate day(2026, 12, 16);
    for (const auto& row : rows) {
        test::ScopedLanguage language(row.language);
        EXPECT_EQ(formatInterfaceDate(day, dayWithWeekday), QString::fromUtf8(row.day));
        EXPECT_EQ(formatInterfaceDate(day, fullDate), QString::fromUtf8(row.full));
    }
}

}  // namespace
}  // namespace quillet
