/*
 * Exercises the personal income categories through their repository, and once through the store
 * wrapped around it, and checks the outcome with direct SQL. The database is a shared instance
 * that outlives each test, so the fixture attaches its recording push target after the base setup
 * and detaches it at the end. Expected counts and sort orders start from the four seeded
 * categories.
 */
#include "features/expense/expense_store_test_env.h"
#include "features/income/data/income_category_repository_impl.h"
#include "features/income/data/personal_income_category_store.h"
#include "platform/clock/fake_clock.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The personal income categories over a fresh file, which the opener seeded
// with the four defaults (sort orders 0 to 3).
class IncomeCategoryRepositoryTest : public ExpenseStoreTest {
protected:
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        ExpenseDatabase::instance().setRowPushTarget(&push);
    }
    // The target is a member of the fixture and is destroyed with it, so the shared database must
    // let go of the pointer first.
    void TearDown() override { ExpenseDatabase::instance().setRowPushTarget(nullptr); }

    static IncomeCategory named(const QString& name, int sortOrder = 0) {
        IncomeCategory category;
        category.name = name;
        category.sortOrder = sortOrder;
        return category;
    }
    int sortOrderOf(const QString& id) {
        return database->queryValue("SELECT sort_order FROM income_categories WHERE id = ?", {id}).toInt();
    }
    QString added(const QString& name) {
        // The 42 is a decoy: the repository has to work out the sort order itself, and the tests
        // check that it does.
        const Result<QString> id = awaitTask(repository.add(named(name, 42)));
        EXPECT_TRUE(id.isSuccess()) << id.message().toStdString();
        // EXPECT does not stop the test, so a failed add goes on with an empty id rather than
        // reading a missing value.
        return id.valueOr({});
    }

    FakeClock clock;
    RecordingPushTarget push;
    IncomeCategoryRepositoryImpl repository{IncomeCategoryDataSource(ExpenseDatabase::instance())};
};

TEST_F(IncomeCategoryRepositoryTest, ANewCategoryComesAfterTheLiveOnesWhateverSortOrderItCarries) {
    database->execute("INSERT INTO income_categories (id, name, sort_order, deleted_at) VALUES ('old', 'Old', 9, 'x')");
    const QString side = added("Side job");
    // The live categories end at 3, so the new one gets 4. Had the deleted row with order 9
    // counted, it would be 10.
    EXPECT_EQ(sortOrderOf(side), 4);
    EXPECT_EQ(database->queryValue("SELECT cloud_id FROM income_categories WHERE id = ?", {side}).toString(), side);
    // Repeating a name is allowed here: the second category gets its own id and the next order, 5.
    const QString twin = added("Side job");
    EXPECT_NE(twin, side);
    EXPECT_EQ(sortOrderOf(twin), 5);

    database->execute("DELETE FROM income_categories");
    // With no rows at all there is no highest order to add to, and numbering starts again at 0.
    EXPECT_EQ(sortOrderOf(added("First")), 0);
}

TEST_F(IncomeCategoryRepositoryTest, DeletingASeedPushesItsRowFirstAndEveryDeleteQueuesItsTombstone) {
    const QString side = added("Side job");
    push.pushes.clear();

    ASSERT_TRUE(awaitTask(repository.remove("income_bonus")).isSuccess());
    ASSERT_TRUE(awaitTask(repository.remove(side)).isSuccess());
    // Three pushes for two deletes: the seed sends its row and then its tombstone, while the added
    // category sends a tombstone alone.
    ASSERT_EQ(push.pushes.size(), 3u);
    EXPECT_FALSE(push.pushes[0].isDelete);
    EXPECT_EQ(push.pushes[0].row.value("id").toString(), "income_bonus");
    // The seed's row is pushed as it was before the delete, still live, and the tombstone follows.
    EXPECT_TRUE(push.pushes[0].row.isNull("deleted_at"));
    EXPECT_TRUE(push.pushes[1].isDelete);
    EXPECT_EQ(push.pushes[1].localId, "income_bonus");
    EXPECT_TRUE(push.pushes[2].isDelete);
    EXPECT_EQ(push.pushes[2].localId, side);
    // One queued entry per delete; the extra push of the seed's row adds none.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_income_categories'").toInt(), 2);

    // Gone from the list, still found by id, so old incomes keep its name.
    const QList<IncomeCategory> live = awaitTask(repository.getAll()).value();
    // Four seeds and one added category, less the two deleted.
    EXPECT_EQ(live.size(), 3);
    const std::optional<IncomeCategory> bonus = awaitTask(repository.getById("income_bonus")).value();
    ASSERT_TRUE(bonus);
    EXPECT_TRUE(bonus->isSeed);
    EXPECT_FALSE(awaitTask(repository.getById("unknown")).value().has_value());

    // A second delete and a rename of the deleted one change nothing and succeed.
    push.pushes.clear();
    ASSERT_TRUE(awaitTask(repository.remove("income_bonus")).isSuccess());
    ASSERT_TRUE(awaitTask(repository.rename(bonus->copyWith("Renamed"))).isSuccess());
    EXPECT_TRUE(push.pushes.empty());
    EXPECT_NE(awaitTask(repository.getById("income_bonus")).value()->name, "Renamed");
}

TEST_F(IncomeCategoryRepositoryTest, CountsSeeLiveIncomesOnly) {
    // All three incomes share a category and only "c" is deleted. The default QVariant binds NULL,
    // which is what marks the other two as live.
    for (const auto& [id, deleted] : {std::pair{"a", false}, std::pair{"b", false}, std::pair{"c", true}})
        database->execute("INSERT INTO incomes (id, amount, date, category_id, deleted_at) VALUES (?, 1, 1, 'income_salary', ?)",
                          {id, deleted ? QVariant("x") : QVariant()});
    EXPECT_EQ(awaitTask(repository.countIncomesUsing("income_salary")).value(), 2);
    EXPECT_EQ(awaitTask(repository.countIncomesUsing("unknown")).value(), 0);
}

TEST_F(IncomeCategoryRepositoryTest, ThePersonalStoreAddsWithoutAnIdAndLeavesSeedingToTheOpener) {
    PersonalIncomeCategoryStore store(std::make_shared<IncomeCategoryRepositoryImpl>(IncomeCategoryDataSource(ExpenseDatabase::instance())));
    ASSERT_TRUE(awaitTask(store.add(" Tips ")).isSuccess());
    awaitTask(store.ensureSeeds());
    const QList<IncomeCategory> all = awaitTask(store.getAll(true)).value();
    // Four seeds plus the new category: ensureSeeds added nothing.
    ASSERT_EQ(all.size(), 5);
    // The spaces survive, so trimming a name is left to whoever calls the store.
    EXPECT_EQ(all.last().name, " Tips ");
    EXPECT_EQ(all.last().iconName, "payments");
    EXPECT_FALSE(all.last().isSeed);

    database->exec("DROP TABLE incomes");
    // The new table has no category_id column, so the count query itself fails. That shows a
    // database error coming back as a failure with a prefixed text and not as a count of 0.
    database->exec("CREATE TABLE incomes (id TEXT)");
    const Result<int> broken = awaitTask(store.countIncomesUsing("income_salary"));
    ASSERT_TRUE(broken.isFailure());
    EXPECT_TRUE(broken.message().startsWith("Failed to count incomes using category: ")) << broken.message().toStdString();
}

}  // namespace
}  // namespace quillet::test
