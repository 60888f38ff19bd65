/*
 * Writes categories and budget history through the data layer and compares the stored rows with
 * what reaches a push target. The push targets are recorders: one notes short call texts for
 * checking order, the other keeps whole rows for checking stamps. The store is a shared instance,
 * so the tests register their recorder with it before writing and take it away at the end. The
 * history source gets its recorder through its constructor instead.
 */
#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"
#include "core/time/instant.h"
#include "features/budget/data/category_budget_history_data_source.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillet;
using namespace quillet::test;

namespace {
// Turns each call into one line of text, such as "categories row gym", so order and content can be
// compared as a list.
struct RecordingPushTarget : RowPushTarget {
    QStringList calls;
    bool active = true;
    void pushRow(const QString& table, const Row& row) override {
        calls << table + QStringLiteral(" row ") + row.value(QStringLiteral("id")).toString();
    }
    void pushDelete(const QString& table, const QString& id, const std::optional<QString>&) override {
        calls << table + QStringLiteral(" delete ") + id;
    }
    bool isPushSessionActive() const override { return active; }
};
}  // namespace

TEST(ExpenseDatabaseCategoriesTest, InsertReorderAndDeleteKeepOtherLastAndPush) {
    DatabaseTestEnv env;
    RecordingPushTarget push;
    auto& store = ExpenseDatabase::instance();
    store.setRowPushTarget(&push);
    auto db = awaitTask(store.database());

    // With only "other" left, the numbers given to new categories can be foretold.
    db->execute(QStringLiteral("DELETE FROM categories WHERE id != 'other'"));
    awaitTask(store.insertCategory(Category{QStringLiteral("pets"), QStringLiteral("Pets"), QStringLiteral("home"), 42}));
    // The 42 passed in is not kept. A new category goes behind the ordinary ones, and the 999 of
    // "other" is left out of that count; otherwise this would be 1000.
    EXPECT_EQ(awaitTask(store.getCategoryById(QStringLiteral("pets")))->sortOrder, 1);

    awaitTask(store.insertCategory(Category{QStringLiteral("gym"), QStringLiteral("Gym"), QStringLiteral("home")}));
    EXPECT_EQ(awaitTask(store.getCategoryById(QStringLiteral("gym")))->sortOrder, 2);

    const auto other = *awaitTask(store.getCategoryById(QStringLiteral("other")));
    const auto pets = *awaitTask(store.getCategoryById(QStringLiteral("pets")));
    const auto gym = *awaitTask(store.getCategoryById(QStringLiteral("gym")));
    // Drops the calls made by the inserts, so that the list below holds the reorder's alone.
    push.calls.clear();
    awaitTask(store.reorderCategories({gym, other, pets}));
    QStringList order;
    for (const auto& category : awaitTask(store.getAllCategories()))
        order << category.id + QLatin1Char('=') + QString::number(category.sortOrder);
    // Numbers come from the place in the given list: gym is at 0 and pets at 2. "other" stood at 1
    // but keeps 999, so 1 stays unused, and its row is pushed last.
    EXPECT_EQ(order, (QStringList{"gym=0", "pets=2", "other=999"}));
    EXPECT_EQ(push.calls, (QStringList{"categories row gym", "categories row pets", "categories row other"}));

    // "other" cannot be deleted: the call reports 0 rows and the category is still there at the
    // end.
    EXPECT_EQ(awaitTask(store.deleteCategory(QStringLiteral("other"))), 0);
    EXPECT_EQ(awaitTask(store.deleteCategory(QStringLiteral("gym"))), 1);
    EXPECT_EQ(push.calls.last(), QStringLiteral("categories delete gym"));
    EXPECT_TRUE(awaitTask(store.getCategoryById(QStringLiteral("other"))));
    // The store outlives this test while push is a local, so the pointer has to go before push
    // does.
    store.setRowPushTarget(nullptr);
}

namespace {
// Keeps the rows themselves, since the tests below compare single columns of what was pushed.
struct RowCapture : RowPushTarget {
    QList<Row> rows;
    void pushRow(const QString&, const Row& row) override { rows << row; }
    void pushDelete(const QString&, const QString&, const std::optional<QString>&) override {}
    bool isPushSessionActive() const override { return true; }
};
}  // namespace

// Every write leaves the row dirty with a fresh `updated_at`, and the push
// gets the stored row (so a lost push and the next dirty push send the same).
TEST(ExpenseDatabaseCategoriesTest, EveryWriteStampsAndMarksTheRowDirty) {
    DatabaseTestEnv env;
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    RowCapture push;
    auto& store = ExpenseDatabase::instance();
    store.setRowPushTarget(&push);
    auto db = awaitTask(store.database());
    // Seeded rows start without stamp or mark, so those found later come from the write under
    // test.
    db->execute(QStringLiteral("UPDATE categories SET is_dirty = 0, updated_at = NULL"));

    struct Case {
        const char* name;
        std::function<void()> write;
        QString id;
    };
    // The cases share one database and run in this order: the rename needs the "pets" row that the
    // insert leaves.
    const std::vector<Case> cases{
        {"insert", [&] { awaitTask(store.insertCategory(Category{"pets", "Pets", "home"})); }, "pets"},
        {"rename", [&] {
             auto pets = *awaitTask(store.getCategoryById("pets"));
             pets.name = "Animals";
             awaitTask(store.updateCategory(pets));
         }, "pets"},
        {"budget", [&] {
             auto food = *awaitTask(store.getCategoryById("food"));
             food.budgetAmount = 50000;
             awaitTask(store.updateCategory(food));
         }, "food"},
        {"reorder", [&] { awaitTask(store.reorderCategories(awaitTask(store.getAllCategories()))); }, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A minute passes before each case, so a stamp left by an earlier write cannot pass for
        // the new one.
        clock.advance(60'000);
        const QString now = Instant::fromMicrosecondsSinceEpoch(clock.nowMicrosecondsSinceEpoch()).toIso8601();
        db->execute(QStringLiteral("UPDATE categories SET is_dirty = 0"));
        push.rows.clear();
        c.write();
        const auto stored = db->queryFirst("SELECT * FROM categories WHERE id = ?", {c.id});
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->value("is_dirty").toInt(), 1);
        EXPECT_EQ(stored->value("updated_at").toString(), now);
        EXPECT_EQ(awaitTask(store.getCategoryById(c.id))->updatedAt, now);
        // A write can push several rows, as the reorder does, so the wanted one is searched by id
        // and its absence checked before it is read.
        const auto pushed = std::find_if(push.rows.begin(), push.rows.end(),
                                         [&](const Row& row) { return row.value("id").toString() == c.id; });
        ASSERT_NE(pushed, push.rows.end());
        EXPECT_EQ(pushed->value("updated_at").toString(), now);
        if (std::string(c.name) == "insert") EXPECT_FALSE(pushed->value("created_at").isNull());
    }
    store.setRowPushTarget(nullptr);
}

TEST(ExpenseDatabaseCategoriesTest, BudgetHistorySaveIsDirtyAndPushedWithItsId) {
    DatabaseTestEnv env;
    RowCapture push;
    awaitTask(ExpenseDatabase::instance().database());
    CategoryBudgetHistoryDataSource history(&push);
    const qint64 id = awaitTask(history.save(CategoryBudgetHistoryEntity{"food", 30000, QDateTime(QDate(2026, 1, 2), QTime(8, 0))}));
    // Hands back the connection opened above, without awaiting.
    auto db = ExpenseDatabase::instance().openDatabase();
    const auto stored = db->queryFirst("SELECT * FROM category_budget_history WHERE id = ?", {id});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("is_dirty").toInt(), 1);
    EXPECT_FALSE(stored->value("updated_at").isNull());
    ASSERT_EQ(push.rows.size(), 1);
    // The entity was saved without an id, so the pushed row must carry the one the insert
    // produced.
    EXPECT_EQ(push.rows[0].value("id").toLongLong(), id);
    EXPECT_EQ(push.rows[0].value("updated_at"), stored->value("updated_at"));
}
