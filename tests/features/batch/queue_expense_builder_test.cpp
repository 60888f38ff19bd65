/*
 * Checks how one parsed payment becomes a saved expense in the personal ledger and in a shared
 * group. A single fixture payment goes through both builders, and the resulting fields are
 * compared one by one, so an argument passed in the wrong position shows up as a wrong field. The
 * last test varies the two inputs that may be absent, the store and the item list. The builders
 * get the clock reading, the timestamp and the category ids as arguments, so no cache or fake
 * clock is set up.
 */
#include "features/batch/domain/personal_queue_expense_builder.h"
#include "features/batch/domain/shared_queue_expense_builder.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Differs from kTimestamp by three days, so a builder that mixed up the creation time and the
// payment date would fail.
const Instant kNow = Instant::fromDateTime(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
const qint64 kTimestamp = QDateTime(QDate(2025, 3, 7), QTime(13, 5)).toMSecsSinceEpoch();

// Returns a fresh copy on each call, so a test can blank a field without affecting the others.
ParsedExpenseData parsedPayment() {
    ParsedExpenseData parsed;
    parsed.store = "이마트 성수점";
    // The half has an exact binary form, which lets the tests compare the amount with EXPECT_EQ
    // and still notice rounding to a whole number.
    parsed.amount = 12345.5;
    parsed.category = "식비";
    parsed.date = "2025-03-07";
    parsed.time = "13:05";
    parsed.purchaseItems = QList<PurchaseItem>{{"우유", 2, 2500, 5000}};
    parsed.isExcludedFromBudget = true;
    parsed.memo = "장보기";
    parsed.paymentMethodId = "card-1";
    return parsed;
}

TEST(PersonalQueueExpenseBuilderTest, CarriesTheParsedPaymentAsAScannedExpense) {
    // The suggested id comes before the chosen id. Both are text, so swapping them would still
    // compile; the different values "food" and "cafe" expose it.
    const Expense expense = PersonalQueueExpenseBuilder::build("food", "cafe", kTimestamp, "No store name", "/receipts/a.jpg",
                                                               kNow, "OCR TEXT", parsedPayment());
    EXPECT_EQ(expense.id, std::nullopt);
    EXPECT_EQ(expense.imagePath, "/receipts/a.jpg");
    EXPECT_EQ(expense.store, "이마트 성수점");
    EXPECT_EQ(expense.amount, 12345.5);
    EXPECT_EQ(expense.categoryId, "cafe");
    EXPECT_EQ(expense.aiSuggestedCategoryId, "food");
    EXPECT_EQ(expense.date, kTimestamp);
    EXPECT_EQ(expense.originalText, "OCR TEXT");
    EXPECT_EQ(expense.items, (QList<PurchaseItem>{{"우유", 2, 2500, 5000}}));
    EXPECT_EQ(expense.memo, "장보기");
    EXPECT_TRUE(expense.isExcludedFromBudget);
    EXPECT_FALSE(expense.isFixedExpense || expense.isInstallment || expense.isEarlyPayoff);
    EXPECT_EQ(expense.createdAt, kNow);
    EXPECT_EQ(expense.updatedAt, kNow);
    EXPECT_EQ(expense.inputSource, ExpenseInputSource::scan);
    EXPECT_EQ(expense.paymentMethodId, "card-1");
}

TEST(SharedQueueExpenseBuilderTest, CarriesTheParsedPaymentIntoTheGroupWithoutAPaymentMethod) {
    // The padded user id must come out trimmed, as "user-1". The one category id at the end fills
    // both the category and the AI suggestion, unlike the personal builder, which takes two.
    const SharedExpense expense =
        SharedQueueExpenseBuilder::build("  user-1 ", kTimestamp, "No store name", "group-1", "/receipts/a.jpg", kNow,
                                         "OCR TEXT", parsedPayment(), "shared-food");
    EXPECT_EQ(expense.id, std::nullopt);
    EXPECT_EQ(expense.cloudId, std::nullopt);
    EXPECT_EQ(expense.groupId, "group-1");
    EXPECT_EQ(expense.sharedCategoryId, "shared-food");
    EXPECT_EQ(expense.aiSuggestedCategoryId, "shared-food");
    EXPECT_EQ(expense.createdByUserId, "user-1");
    EXPECT_EQ(expense.store, "이마트 성수점");
    EXPECT_EQ(expense.amount, 12345.5);
    EXPECT_EQ(expense.date, kTimestamp);
    EXPECT_EQ(expense.originalText, "OCR TEXT");
    EXPECT_EQ(expense.imagePath, "/receipts/a.jpg");
    EXPECT_EQ(expense.items, (QList<PurchaseItem>{{"우유", 2, 2500, 5000}}));
    EXPECT_EQ(expense.memo, "장보기");
    EXPECT_TRUE(expense.isExcludedFromBudget);
    EXPECT_FALSE(expense.isFixedExpense || expense.isInstallment || expense.isEarlyPayoff);
    EXPECT_EQ(expense.createdAt, kNow);
    EXPECT_EQ(expense.inputSource, ExpenseInputSource::scan);
}

// Runs three missing-store texts against two item lists, six rounds in all. The personal expense
// turns an absent list into an empty one, while the shared expense keeps absent and empty apart.
TEST(QueueExpenseBuilderTest, AMissingStoreGetsTheCallersTextAndItemListsFollowEachLedger) {
    struct Case {
        std::optional<QList<PurchaseItem>> items;
        std::optional<QList<PurchaseItem>> sharedItems;  // a shared expense keeps the list as it is
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {QList<PurchaseItem>{}, QList<PurchaseItem>{}},
    };
    for (const char* missing : {"상호명 없음", "店舗名なし", "No store name"}) {
        for (const Case& c : cases) {
            ParsedExpenseData parsed = parsedPayment();
            // An empty store, not an absent field, is what triggers the caller's replacement text.
            parsed.store = "";
            parsed.purchaseItems = c.items;
            const Expense personal =
                PersonalQueueExpenseBuilder::build(std::nullopt, "other", kTimestamp, missing, std::nullopt, kNow, std::nullopt, parsed);
            EXPECT_EQ(personal.store, missing);
            EXPECT_TRUE(personal.items.isEmpty());
            const SharedExpense shared = SharedQueueExpenseBuilder::build("user-1", kTimestamp, missing, "group-1",
                                                                          std::nullopt, kNow, std::nullopt, parsed, "c");
            EXPECT_EQ(shared.store, missing);
            EXPECT_EQ(shared.items, c.sharedItems);
        }
    }
}

}  // namespace
}  // namespace quillet::test
