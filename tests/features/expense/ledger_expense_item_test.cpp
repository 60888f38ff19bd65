/*
 * Checks how personal and shared expenses are turned into list items and put in order. itemOf
 * builds either kind from one plain row, so the sorting test can mix both in a table and compare
 * the outcome by scoped key, which joins the ledger kind and the row id. The two later tests build
 * items directly, to check the copied fields, the rounding to whole amounts and the key of an item
 * without an id.
 */
#include "features/expense/domain/ledger_expense_item.h"
#include "features/shared_ledger/domain/shared_expense.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet::test {
namespace {

constexpr qint64 kNoon = 1741575600000;  // one instant shared by the tied rows

// The values the sort looks at, for either ledger. The shared flag picks the item class, and an
// empty cloudId or createdMs stays empty in the built item.
struct ListedRow {
    bool shared;
    qint64 id;
    qint64 date;
    std::optional<QString> cloudId;
    std::optional<qint64> createdMs;
};

LedgerExpenseItemPtr itemOf(const ListedRow& row) {
    // An Instant is made only from a given value, so a row without a creation time is not mistaken
    // for one created at time zero.
    const std::optional<Instant> created =
        row.createdMs ? std::optional<Instant>(Instant::fromMillisecondsSinceEpoch(*row.createdMs)) : std::nullopt;
    if (row.shared) {
        SharedExpense expense;
        expense.id = row.id;
        expense.groupId = QStringLiteral("g1");
        expense.date = row.date;
        expense.cloudId = row.cloudId;
        expense.createdAt = created;
        return std::make_shared<SharedLedgerExpenseItem>(
            SharedLedgerExpenseItem::fromSharedExpense(QStringLiteral("Food"), QStringLiteral("restaurant"), expense));
    }
    Expense expense;
    expense.id = row.id;
    expense.date = row.date;
    expense.cloudId = row.cloudId;
    expense.createdAt = created;
    return std::make_shared<PersonalLedgerExpenseItem>(expense, QStringLiteral("Food"), QStringLiteral("restaurant"));
}

struct SortCase {
    const char* name;
    std::vector<ListedRow> rows;  // given in this order
    std::vector<QString> expectedKeys;
};

// The rules apply in turn, each only when those before it tie: date, cloud id, creation time,
// ledger, id. In the first case the row dated kNoon + 1 wins although its cloud id "a" and
// creation time 1 are both lower than "z" and 5.
TEST(LedgerExpenseItemTest, SortedByDateDescOrdersTiesByCloudIdCreationLedgerAndId) {
    const std::vector<SortCase> cases{
        {"newer date first whatever the tie-break",
         {{true, 1, kNoon, QStringLiteral("z"), 5}, {true, 2, kNoon + 1, QStringLiteral("a"), 1}},
         {QStringLiteral("shared:2"), QStringLiteral("shared:1")}},
        {"equal date and time: cloud id descending",
         {{true, 1, kNoon, QStringLiteral("a"), std::nullopt}, {true, 2, kNoon, QStringLiteral("b"), std::nullopt}},
         {QStringLiteral("shared:2"), QStringLiteral("shared:1")}},
        {"a missing cloud id sorts last",
         {{true, 9, kNoon, std::nullopt, 100}, {true, 1, kNoon, QStringLiteral("a"), 1}},
         {QStringLiteral("shared:1"), QStringLiteral("shared:9")}},
        {"equal cloud id: later creation first",
         {{true, 1, kNoon, QStringLiteral("c"), 10}, {true, 2, kNoon, QStringLiteral("c"), 20}},
         {QStringLiteral("shared:2"), QStringLiteral("shared:1")}},
        {"equal cloud id and creation time: id descending",
         {{true, 3, kNoon, QStringLiteral("c"), 10}, {true, 8, kNoon, QStringLiteral("c"), 10}},
         {QStringLiteral("shared:8"), QStringLiteral("shared:3")}},
        {"personal before shared with everything else equal, even a smaller id",
         {{true, 50, kNoon, QStringLiteral("c"), 10}, {false, 2, kNoon, QStringLiteral("c"), 10}},
         {QStringLiteral("personal:2"), QStringLiteral("shared:50")}},
    };
    for (const SortCase& c : cases) {
        QList<LedgerExpenseItemPtr> items;
        for (const ListedRow& row : c.rows) items.append(itemOf(row));
        // The elements are shared pointers, so comparing with this copy checks that the same
        // objects are still in the same places after the sort.
        const QList<LedgerExpenseItemPtr> before = items;
        const QList<LedgerExpenseItemPtr> sorted = sortedByDateDesc(items);
        std::vector<QString> keys;
        for (const auto& item : sorted) keys.push_back(item->scopedKey());
        EXPECT_EQ(keys, c.expectedKeys) << c.name;
        EXPECT_EQ(items, before) << c.name << ": the input stays as it was";
    }
}

TEST(LedgerExpenseItemTest, SharedItemCopiesTheExpenseAndRoundsHalvesAwayFromZero) {
    SharedExpense expense;
    expense.id = 7;
    expense.groupId = QStringLiteral("g1");
    expense.store = QStringLiteral("Mart");
    expense.amount = 1234.5;
    expense.date = kNoon;
    expense.sharedCategoryId = QStringLiteral("c-food");
    expense.memo = QStringLiteral("milk");
    expense.cloudId = QStringLiteral("cloud-7");
    expense.imagePath = QStringLiteral("/tmp/r.jpg");
    expense.isInstallment = true;
    expense.installmentMonths = 3;
    expense.isExcludedFromBudget = true;
    const SharedLedgerExpenseItem item =
        SharedLedgerExpenseItem::fromSharedExpense(QStringLiteral("Food"), QStringLiteral("restaurant"), expense);
    // 1234.5 becomes 1235, where rounding halves to the even number would give 1234.
    EXPECT_EQ(item.amount(), 1235);
    EXPECT_EQ(item.scopedKey(), QStringLiteral("shared:7"));
    EXPECT_EQ(item.groupId(), QStringLiteral("g1"));
    EXPECT_EQ(item.categoryName(), QStringLiteral("Food"));
    EXPECT_EQ(item.categoryIcon(), QStringLiteral("restaurant"));
    EXPECT_EQ(item.installmentMonths(), 3);
    EXPECT_TRUE(item.isExcludedFromBudget());

    expense.amount = -2.5;
    // Away from zero means downwards for a negative amount: -2.5 goes to -3, not to -2.
    EXPECT_EQ(SharedLedgerExpenseItem::fromSharedExpense({}, {}, expense).amount(), -3);

    // The display copy is built from the item, so its amount is the rounded 1235.0 and not 1234.5.
    // It carries no id, and the instalment and budget flags set above are dropped.
    const Expense display = item.toImageDisplayExpense();
    EXPECT_FALSE(display.id.has_value());
    EXPECT_EQ(display.amount, 1235.0);
    EXPECT_EQ(display.imagePath, expense.imagePath);
    EXPECT_EQ(display.cloudId, expense.cloudId);
    EXPECT_EQ(display.memo, expense.memo);
    EXPECT_FALSE(display.isInstallment || display.isExcludedFromBudget || display.isFixedExpense || display.isEarlyPayoff);
}

TEST(LedgerExpenseItemTest, ScopedKeyOfAPersonalExpenseWithoutIdEndsInZero) {
    // A missing id is written as 0, so the key of an unsaved expense is not unique: two of them in
    // one ledger share personal:0.
    EXPECT_EQ(PersonalLedgerExpenseItem(Expense{}, {}, {}).scopedKey(), QStringLiteral("personal:0"));
    EXPECT_EQ(SharedLedgerExpenseItem(SharedLedgerExpenseItem::Fields{}).scopedKey(), QStringLiteral("shared:0"));
}

}  // namespace
}  // namespace quillet::test
