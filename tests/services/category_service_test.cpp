/*
 * Runs CategoryService against a test database and checks that its cache follows the table. The
 * static Sync lookups answer from the cache, while the awaited operations go to the database and
 * leave the cache refreshed. Service, cache and ExpenseDatabase are shared by the whole process,
 * so the fixture resets the cache and attaches its push target around each test.
 */
#include "support/database_test_env.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"

#include <QUuid>
#include "services/category_service.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {

// Keeps only the table name of each push, with "-" added for a delete, so counting a plain name
// leaves deletes out.
struct RecordingPushTarget : RowPushTarget {
    QStringList pushed;
    void pushRow(const QString& table, const Row&) override { pushed << table; }
    void pushDelete(const QString& table, const QString&, const std::optional<QString>&) override { pushed << table + "-"; }
    bool isPushSessionActive() const override { return true; }
};

class CategoryServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache is static and may still hold rows loaded by the test before.
        CategoryService::resetCacheForTesting();
        ExpenseDatabase::instance().setRowPushTarget(&push);
    }
    void TearDown() override {
        // The target is a member of the fixture, so the shared database must let go of its pointer
        // before the fixture is destroyed.
        ExpenseDatabase::instance().setRowPushTarget(nullptr);
        CategoryService::resetCacheForTesting();
    }
    Database& db() { return *awaitTask(ExpenseDatabase::instance().database()); }
    CategoryService& service = CategoryService::instance();
    DatabaseTestEnv env;
    RecordingPushTarget push;
};

}  // namespace

TEST_F(CategoryServiceTest, LookupsBeforeAndAfterTheFirstLoad) {
    // Before any load the name lookup gives back the id itself, and the emoji lookup a fixed
    // default.
    EXPECT_EQ(CategoryService::getNameSync("food"), "food");
    EXPECT_EQ(CategoryService::getEmojiSync("food"), "📋");
    EXPECT_FALSE(CategoryService::getCategorySync("food"));
    EXPECT_FALSE(CategoryService::getIdByNameSync("식비"));

    // Replaces the rows already in the table with a single known one, leaving out "other" on
    // purpose.
    db().execute("DELETE FROM categories");
    db().execute("INSERT INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('food', '식비', 'restaurant', 1, 1)");
    awaitTask(CategoryService::getInstance());
    EXPECT_TRUE(CategoryService::isLoaded());
    EXPECT_EQ(CategoryService::getNameSync("food"), "식비");
    EXPECT_EQ(CategoryService::getEmojiSync("food"), "restaurant");
    // No "other" in the table: the built-in fallback.
    EXPECT_EQ(CategoryService::getNameSync("gone"), "기타");
    EXPECT_EQ(CategoryService::getEmojiSync("gone"), "📋");
    EXPECT_EQ(CategoryService::getIdByNameSync("식비"), "food");
    // Names match exactly: a blank at either end is not trimmed away.
    EXPECT_FALSE(CategoryService::getIdByNameSync("식비 "));
    EXPECT_FALSE(CategoryService::getIdByNameSync(" 식비"));

    // Written past the service, so the cache learns of the row only through the getCategories call
    // that follows. From then on "other" supplies the fallback for unknown ids.
    db().execute("INSERT INTO categories (id, name, emoji, sortOrder, isDefault) VALUES ('other', 'Other', 'more_horiz', 999, 1)");
    awaitTask(service.getCategories());
    EXPECT_EQ(CategoryService::getNameSync("gone"), "Other");
    EXPECT_EQ(CategoryService::getEmojiSync("gone"), "more_horiz");
    EXPECT_EQ(CategoryService::getCategorySync("other")->name, "Other");
}

TEST_F(CategoryServiceTest, OperationsRefreshTheCache) {
    const QList<Category> initial = awaitTask(service.getCategories());
    ASSERT_FALSE(initial.isEmpty());
    const qsizetype count = initial.size();

    QList<Category> afterAdd = awaitTask(service.addCategory("여행", "flight"));
    EXPECT_EQ(afterAdd.size(), count + 1);
    const std::optional<QString> travelId = CategoryService::getIdByNameSync("여행");
    ASSERT_TRUE(travelId);
    // New categories get a random (version 4) UUID as their id.
    EXPECT_EQ(QUuid::fromString(*travelId).version(), QUuid::Random);
    EXPECT_EQ(awaitTask(service.addCategory("여행", "other_icon")).size(), count + 1);  // same name: nothing inserted

    awaitTask(service.updateCategory(*travelId, "해외여행", "luggage"));
    EXPECT_EQ(CategoryService::getNameSync(*travelId), "해외여행");
    EXPECT_EQ(CategoryService::getEmojiSync(*travelId), "luggage");

    const QString otherName = CategoryService::getNameSync("other");
    // The "other" category is protected: neither the rename nor the delete takes effect, and
    // neither reports an error.
    awaitTask(service.updateCategory("other", "바뀜", "x"));
    awaitTask(service.deleteCategory("other"));
    EXPECT_EQ(CategoryService::getNameSync("other"), otherName);

    awaitTask(service.deleteCategory(*travelId));
    EXPECT_FALSE(CategoryService::getCategorySync(*travelId));
    // Back to the starting count: the added category is gone and "other" is still there.
    EXPECT_EQ(CategoryService::cachedCategories().size(), count);

    // Works on a copy of the cached list, so only the reorder call can change the cached order.
    QList<Category> reversed = CategoryService::cachedCategories();
    std::reverse(reversed.begin(), reversed.end());
    awaitTask(service.reorderCategories(reversed));
    EXPECT_EQ(CategoryService::cachedCategories().first().id, reversed.first().id);
}

TEST_F(CategoryServiceTest, BudgetChangesWriteHistoryOnlyWhenTheAmountChanges) {
    const QString id = awaitTask(service.getCategories()).first().id;
    auto historyRows = [&] { return db().query("SELECT category_id, budget_amount FROM category_budget_history ORDER BY id"); };
    // Rows that exist beforehand are counted, so the checks below look only at those this test
    // adds.
    const qsizetype before = historyRows().size();

    awaitTask(service.updateCategoryBudget(id, 50000));
    EXPECT_EQ(CategoryService::getCategorySync(id)->budgetAmount, 50000);
    awaitTask(service.updateCategoryBudget(id, 50000));  // same amount: no row
    // Clearing the budget is a change too, and is recorded as a row with a null amount.
    awaitTask(service.updateCategoryBudget(id, std::nullopt));
    EXPECT_FALSE(CategoryService::getCategorySync(id)->budgetAmount);
    awaitTask(service.updateCategoryBudget("no-such-id", 1000));

    const QList<Row> rows = historyRows();
    // Four calls add two rows, 50000 and null; the repeated amount and the unknown id add none.
    ASSERT_EQ(rows.size(), before + 2);
    EXPECT_EQ(rows[before].value("budget_amount").toLongLong(), 50000);
    EXPECT_TRUE(rows[before + 1].value("budget_amount").isNull());
    EXPECT_EQ(push.pushed.count("category_budget_history"), 2);
}
