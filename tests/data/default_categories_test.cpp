/*
 * Checks which language code a locale name leads to and what the seeded categories look like in
 * different languages.
 */
#include "data/default_categories.h"

#include <gtest/gtest.h>

using namespace quillet;

TEST(DefaultCategoriesTest, LanguageComesFromTheLocaleName) {
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"ko", "ko"}, {"ko-KR", "ko"}, {"fr_FR", "en"}, {"en_US", "en"}, {"", "en"}, {"C", "en"}};
    // The part before the separator decides, and names without a supported language, the empty one
    // included, give "en".
    for (const auto& [locale, want] : cases)
        EXPECT_EQ(DefaultCategories::detectLanguageCode(QString::fromLatin1(locale)), QString::fromLatin1(want)) << locale;
}

TEST(DefaultCategoriesTest, SeedsShareIdsAcrossLanguages) {
    const auto korean = DefaultCategories::expenseCategories(QStringLiteral("ko"));
    // "xx" has no names of its own and gets the English ones.
    const auto english = DefaultCategories::expenseCategories(QStringLiteral("xx"));
    ASSERT_EQ(korean.size(), 7);
    EXPECT_EQ(korean.last().id, QStringLiteral("other"));
    // A number far above the others keeps "other" last.
    EXPECT_EQ(korean.last().sortOrder, 999);
    EXPECT_TRUE(korean.last().isDefault);
    EXPECT_EQ(korean.first().name, QStringLiteral("식비"));
    EXPECT_EQ(english.first().name, QStringLiteral("Food"));
    EXPECT_EQ(DefaultCategories::incomeCategories(QStringLiteral("ja"))[3].name, QStringLiteral("お小遣い"));
}
