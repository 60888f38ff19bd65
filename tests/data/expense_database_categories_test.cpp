#include "core/database/database.h"
#include "data/expense_database.h"
#include "data/row_push_target.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

using namespace quillet;
using namespace quillet::test;

namespace {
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

    db->execute(QStringLiteral("DELETE FROM categories WHERE id != 'other'"));
    awaitTask(store.insertCategory(Category{QStringLiteral("pets"), QStringLiteral("Pets"), QStringLiteral("home"), 42}));
    EXPECT_EQ(awaitTask(store.getCategoryById(QStringLiteral("pets")))->sortOrder, 1);

    awaitTask(store.insertCategory(Category{QStringLiteral("gym"), QStringLiteral("Gym"), QStringLiteral("home")}));
    EXPECT_EQ(awaitTask(store.getCategoryById(QStringLiteral("gym")))->sortOrder, 2);

    const auto other = *awaitTask(store.getCategoryById(QStringLiteral("other")));
    const auto pets = *awaitTask(store.getCategoryById(QStringLiteral("pets")));
    const auto gym = *awaitTask(store.getCategoryById(QStringLiteral("gym")));
    push.calls.clear();
    awaitTask(store.reorderCategories({gym, other, pets}));
    QStringList order;
    for (const auto& category : awaitTask(store.getAllCategories()))
        order << category.id + QLatin1Char('=') + QString::number(category.sortOrder);
    EXPECT_EQ(order, (QStringList{"gym=0", "pets=2", "other=999"}));
    EXPECT_EQ(push.calls, (QStringList{"categories row gym", "categories row pets", "categories row other"}));

    EXPECT_EQ(awaitTask(store.deleteCategory(QStringLiteral("other"))), 0);
    EXPECT_EQ(awaitTask(store.deleteCategory(QStringLiteral("gym"))), 1);
    EXPECT_EQ(push.calls.last(), QStringLiteral("categories delete gym"));
    EXPECT_TRUE(awaitTask(store.getCategoryById(QStringLiteral("other"))));
    store.setRowPushTarget(nullptr);
}
