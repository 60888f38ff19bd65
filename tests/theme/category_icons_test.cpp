/*
 * Checks the table that maps category icon names and old emoji to icons, and that the icon font
 * can draw them. The first test runs lookups through getByIconName and resolve and spot-checks
 * colours and the selectable list. The second loads the font and asks it for each name's code
 * point.
 */
#include "theme/category_icons.h"
#include "theme/icon_font.h"

#include <QRawFont>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(CategoryIconsTest, LookupByNameOrLegacyEmoji) {
    struct Case { std::optional<QString> name; const char* want; };
    // A null `want` means that no entry may be found. The two plate emoji differ only by the
    // variation selector after the first, so the match is on the exact string.
    const Case cases[] = {
        {QStringLiteral("restaurant"), "restaurant"}, {QStringLiteral("🍕"), "restaurant"},
        {QStringLiteral("🛒"), "shopping_bag"},      {QStringLiteral("🏪"), "shopping_cart"},
        {QStringLiteral("🎮"), "palette"},           {QStringLiteral("payments"), "payments"},
        {QStringLiteral("🍽️"), "restaurant"},        {QStringLiteral("🍽"), nullptr},
        {QStringLiteral("unknown"), nullptr},        {std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const CategoryIconData* entry = CategoryIcons::getByIconName(c.name);
        if (!c.want) {
            EXPECT_EQ(entry, nullptr) << c.name.value_or(QStringLiteral("(none)")).toStdString();
            // Where the lookup gives null, resolve still returns an icon, the more_horiz one.
            EXPECT_EQ(CategoryIcons::resolve(c.name).iconName, QStringLiteral("more_horiz"));
        } else {
            // Must stop the test on null, as the next line dereferences the entry.
            ASSERT_TRUE(entry) << c.name->toStdString();
            EXPECT_EQ(entry->iconName, QString::fromLatin1(c.want));
        }
    }
    EXPECT_EQ(CategoryIcons::getByIconName(QStringLiteral("restaurant"))->color, QColor(0xEF, 0x44, 0x44));
    EXPECT_EQ(CategoryIcons::selectableIconNames().size(), 25);
    EXPECT_EQ(CategoryIcons::selectableIconNames().last(), QStringLiteral("more_horiz"));
    const auto* home = CategoryIcons::getByIconName(QStringLiteral("home"));
    // The backgrounds are see-through tints: 0x4D is 77 of 255, about 30 %, and 0x33 is 51, or 20
    // %.
    EXPECT_EQ(home->lightBackground.alpha(), 0x4D);
    EXPECT_EQ(home->darkBackground.alpha(), 0x33);
}

TEST(CategoryIconsTest, TheIconFontHasEveryGlyphItIsAskedFor) {
    ASSERT_TRUE(IconFont::load());
    // A raw font answers for this one font only, so a glyph borrowed from a fallback font can't
    // hide a gap.
    const QRawFont raw = QRawFont::fromFont(IconFont::font(24));
    for (const auto& entry : CategoryIcons::all()) {
        EXPECT_TRUE(raw.supportsCharacter(IconFont::codePoint(entry.iconName))) << entry.iconName.toStdString();
    }
    // Icon names checked besides those in the category table.
    for (const char* name : {"home", "calendar_month", "list", "bar_chart", "account_balance_wallet", "sync", "campaign",
                             "display_settings", "currency_exchange", "devices", "analytics", "file_upload", "arrow_back"}) {
        EXPECT_TRUE(raw.supportsCharacter(IconFont::codePoint(QString::fromLatin1(name)))) << name;
    }
}

}  // namespace
}  // namespace quillet
