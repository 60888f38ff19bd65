#include "expense_store_test_env.h"

#include "features/expense/data/expense_store_category_history.h"
#include "services/category_correction_service.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseStoreCategoryHistoryTest : public ExpenseStoreTest {
protected:
    CategoryCorrectionService correction{std::make_shared<ExpenseStoreCategoryHistory>()};
};

// The vote over stored rows: the store name matched as the database
// normalises it, rows without an input source left out, deleted ones kept.
TEST_F(ExpenseStoreCategoryHistoryTest, TheCategoryVoteReadsTheStoresOwnRows) {
    const qint64 day = localMs(QDate(2025, 3, 10));
    insertRow(" Star  Bucks ", day - 3000, {{"categoryId", "food"}, {"input_source", "manual"}});
    insertRow("STARBUCKS", day - 2000, {{"categoryId", "cafe"}, {"input_source", "scan"}, {"ai_suggested_category_id", "food"}});
    insertRow("starbucks", day - 1000, {{"categoryId", "food"}, {"input_source", "scan"}, {"ai_suggested_category_id", "food"},
                                        {"deleted_at", "2025-03-10T10:00:00.000"}});
    // Many rows without input source, newer than all of the above.
    for (int i = 0; i < 6; ++i) insertRow("Starbucks", day + i, {{"categoryId", "transport"}});
    insertRow("Starbucks Reserve", day + 10, {{"categoryId", "shopping"}, {"input_source", "manual"}});

    const std::vector<StoreHistoryExpense> history = ExpenseStoreCategoryHistory().newestAtStore("starbucks", 5);
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], (StoreHistoryExpense{"food", "scan", QString("food")}));
    EXPECT_EQ(history[2], (StoreHistoryExpense{"food", "manual", std::nullopt}));
    // food 0.5 + 1.0 against cafe 1.5: cafe occurs later in the newest-first order and wins.
    EXPECT_EQ(correction.correctCategory("transport", "Star Bucks"), "cafe");
    EXPECT_EQ(correction.correctCategory("transport", "Unknown place"), "transport");
}

TEST_F(ExpenseStoreCategoryHistoryTest, AnUnreadableDatabaseGivesTheAiCategory) {
    CategoryCorrectionService closed{std::make_shared<ExpenseStoreCategoryHistory>(
        ExpenseStoreContext{.database = [] { return std::shared_ptr<Database>(); }})};
    insertRow("Starbucks", localMs(QDate(2025, 3, 10)), {{"categoryId", "cafe"}, {"input_source", "manual"}});
    EXPECT_EQ(closed.correctCategory("food", "Starbucks"), "food");
}

}  // namespace
}  // namespace quillet::test
