/*
 * Pins down the small rules behind entering and finding an expense, each checked through free
 * functions or a stateless formatter with literal input and output. The cases lean on the edges:
 * input with nothing usable in it, a caret that is not set, numbers too large to hold, and an
 * anchor outside the window. No test shares state with another, so each can be read and changed
 * alone.
 */
#include "core/constants/app_limits.h"
#include "core/share/share_position_origin.h"
#include "core/text/inline_memo.h"
#include "core/text/memo_newline.h"
#include "core/utils/date_time_merge.h"
#include "core/utils/drop_image_file.h"
#include "core/widgets/thousands_separator_formatter.h"
#include "features/expense_search/domain/search_entry_type.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(EntryTextRulesTest, ThousandsSeparatorGroupsDigitsWhileTyping) {
    const ThousandsSeparatorInputFormatter formatter;
    struct Case { const char* typed; const char* shown; };
    // Existing commas are dropped before regrouping, so "1,00" becomes 100. Twenty nines exceed
    // the 64-bit integer range and come out as "0", while text without digits stays empty.
    for (const Case& c : {Case{"1234", "1,234"}, Case{"12a34b", "1,234"}, Case{"1,00", "100"}, Case{"abc", ""},
                          Case{"", ""}, Case{"99999999999999999999", "0"}}) {
        const auto edit = formatter.format(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text, QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(edit.caret, edit.text.size());
    }
}

TEST(EntryTextRulesTest, DropImagePathsByExtension) {
    EXPECT_TRUE(isDropImagePath(QStringLiteral("C:\\photos\\Receipt.JPG")));
    EXPECT_TRUE(isDropImagePath(QStringLiteral("/a/b.webp")));
    EXPECT_FALSE(isDropImagePath(QStringLiteral("receipt.jpeg.txt")));
    EXPECT_FALSE(isDropImagePath(QStringLiteral("receipt.heic")));
    EXPECT_FALSE(isDropImagePath(QStringLiteral("statement.pdf")));
}

TEST(EntryTextRulesTest, PickedDayAndTimeMergeIntoTheMoment) {
    // The odd seconds and milliseconds are there to show that picking a day or an hour and minute
    // leaves the 30.250 seconds alone.
    const QDateTime moment(QDate(2024, 3, 10), QTime(21, 45, 30, 250));
    const QDateTime day = withPickedDay(moment, QDate(2024, 2, 29));
    EXPECT_EQ(day, QDateTime(QDate(2024, 2, 29), QTime(21, 45, 30, 250)));
    EXPECT_EQ(withPickedTime(day, QTime(8, 5)), QDateTime(QDate(2024, 2, 29), QTime(8, 5, 30, 250)));
    EXPECT_EQ(minExpenseDate(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

TEST(EntryTextRulesTest, MemoNewlineAndInlineForm) {
    EXPECT_EQ(insertNewlineAtSelection({QStringLiteral("hello"), 2, 2}), (TextFieldValue{QStringLiteral("he\nllo"), 3, 3}));
    EXPECT_EQ(insertNewlineAtSelection({QStringLiteral("hello"), 2, 5}), (TextFieldValue{QStringLiteral("he\n"), 3, 3}));
    // A selection of -1 means no caret, and the newline then goes at the end.
    EXPECT_EQ(insertNewlineAtSelection({QStringLiteral("hi"), -1, -1}), (TextFieldValue{QStringLiteral("hi\n"), 3, 3}));
    EXPECT_EQ(inlineMemo(QStringLiteral(" a \n\n  b \n")), QStringLiteral("a b"));
}

TEST(EntryTextRulesTest, SearchTypesAndLedgerScope) {
    EXPECT_EQ(parseSearchEntryTypes(QStringLiteral("all"))->size(), 2u);
    // Names are trimmed and unknown ones dropped; when none is left the result is empty, as with
    // "bogus".
    EXPECT_EQ(*parseSearchEntryTypes(QStringLiteral(" income , x")), std::vector{SearchEntryType::income});
    EXPECT_FALSE(parseSearchEntryTypes(QStringLiteral("bogus")));
    EXPECT_FALSE(parseSearchEntryTypes(std::nullopt));
    EXPECT_EQ(ledgerSearchScopeQuery(LedgerRef::personal()), QString());
    EXPECT_EQ(ledgerSearchScopeQuery(LedgerRef::shared(QStringLiteral("a b&c"))), QStringLiteral("&groupId=a%20b%26c"));
}

TEST(EntryTextRulesTest, ShareOriginIsTheVisiblePartOfTheAnchor) {
    const QSizeF window(800, 600);
    // The anchor would end at 900, so it is cut at 799, one short of the window width: 799 - 700 =
    // 99.
    EXPECT_EQ(shareOriginFrom(window, QRectF(700, 100, 200, 50)), QRectF(700, 100, 99, 50));
    // With no visible part, a 1x1 rectangle around the window centre is used: 800 / 2 - 0.5 =
    // 399.5.
    EXPECT_EQ(shareOriginFrom(window, QRectF(900, 100, 50, 50)), QRectF(399.5, 299.5, 1, 1));
    EXPECT_EQ(shareOriginFrom(window, std::nullopt), QRectF(399.5, 299.5, 1, 1));
    EXPECT_EQ(shareOriginFrom(QSizeF(0, 0), std::nullopt), QRectF(0, 0, 1, 1));
}

}  // namespace
}  // namespace quillet
