/*
 * Runs the payment method repository against the test environment's database and checks both the
 * results it returns and the rows it leaves behind. Tests write through the repository, then read
 * the table directly with SQL, so a mistake shared by its writing and reading sides cannot hide.
 * Calls are asynchronous and are awaited one by one, and refusals arrive as failed results with a
 * message. Time comes from a fake clock that moves only when a test advances it, which makes the
 * stored timestamps exact.
 */
#include "features/payment_method/data/payment_method_repository.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace quillet {
namespace {

using test::awaitTask;

// Members are built in the order they are declared and destroyed in reverse, so the database
// environment exists before the repository and outlives it. Keep env first when adding members.
class PaymentMethodRepositoryTest : public ::testing::Test {
protected:
    // The global clock points at a member of this fixture. It is installed once the members exist
    // and removed in the destructor body, before the member dies, so no dangling pointer is left
    // for the next test.
    PaymentMethodRepositoryTest() { Clock::install(&clock); }
    ~PaymentMethodRepositoryTest() override { Clock::install(nullptr); }

    Database& db() { return *awaitTask(ExpenseDatabase::instance().database()); }
    // Uses EXPECT because the ASSERT macros of GoogleTest need a function returning void. A failed
    // creation is therefore reported, but execution still goes on to value().
    PaymentMethodEntity create(const QString& name, std::optional<qint64> target = std::nullopt, int startDay = 1) {
        const auto created = awaitTask(repository.create(name, PaymentMethodType::card, {}, target, startDay));
        EXPECT_TRUE(created.isSuccess()) << created.message().toStdString();
        return created.value();
    }
    // Returns the raw row, deleted or not, and an empty Row when the id is missing, so tests can
    // check absence with isEmpty().
    Row stored(const QString& id) {
        return db().queryFirst(QStringLiteral("SELECT * FROM payment_methods WHERE id = ?"), {id}).value_or(Row{});
    }
    // Inserts directly into the table. The date is stored as milliseconds since the epoch, while
    // deleted_at is text, or null for a live expense.
    void addExpense(const QString& methodId, double amount, const QDateTime& when, bool deleted = false) {
        db().insert(QStringLiteral("expenses"),
                    Row{{"store", "s"}, {"amount", amount}, {"categoryId", "food"}, {"date", when.toMSecsSinceEpoch()},
                        {"payment_method_id", methodId},
                        {"deleted_at", deleted ? QVariant(QStringLiteral("2025-03-01T00:00:00.000")) : QVariant()}});
    }

    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    PaymentMethodRepository repository{PaymentMethodDataSource(ExpenseDatabase::instance())};
};

TEST_F(PaymentMethodRepositoryTest, CreateTrimsClampsAndPlacesAfterTheActiveMethods) {
    const PaymentMethodEntity visa = create(QStringLiteral("  Visa  "));
    EXPECT_EQ(visa.name, "Visa");
    EXPECT_EQ(visa.sortOrder, 0);
    EXPECT_EQ(QUuid::fromString(visa.id).version(), QUuid::Random);
    const PaymentMethodEntity cash = create(QStringLiteral("Cash"));
    EXPECT_EQ(cash.sortOrder, 1);
    ASSERT_TRUE(awaitTask(repository.remove(visa.id)).isSuccess());
    // The position is the number of active methods, not one past the highest. After Visa is
    // removed only Cash remains, at position 1, and Card gets 1 as well, where the highest plus
    // one would be 2.
    EXPECT_EQ(create(QStringLiteral("Card")).sortOrder, 1);

    // A target of 0 is stored as no target, and the start day is clamped to 1 through 31: 40
    // becomes 31 and -3 becomes 1.
    const std::tuple<std::optional<qint64>, int, std::optional<qint64>, int> targets[] = {
        {0, 40, std::nullopt, 31}, {30000, -3, 30000, 1}, {std::nullopt, 15, std::nullopt, 15}};
    for (const auto& [amount, day, wantAmount, wantDay] : targets) {
        const PaymentMethodEntity made = create(QStringLiteral("T"), amount, day);
        EXPECT_EQ(made.alertAmount, wantAmount);
        EXPECT_EQ(made.alertStartDay, wantDay);
        // Reading the row back must give an equal entity, which shows the adjusted values were
        // stored and not merely returned.
        EXPECT_EQ(PaymentMethodEntity::fromMap(stored(made.id)), made);
    }
    EXPECT_EQ(awaitTask(repository.create(QStringLiteral("   "), PaymentMethodType::cash, {}, {}, 1)).message(),
              "이름을 입력해주세요");
}

TEST_F(PaymentMethodRepositoryTest, EveryWriteStampsAndMarksTheRowDirty) {
    const PaymentMethodEntity visa = create(QStringLiteral("Visa"));
    Row row = stored(visa.id);
    EXPECT_EQ(row.value("is_dirty").toInt(), 1);
    EXPECT_EQ(row.value("created_at").toString(), "2025-03-10T09:00:00.000");
    EXPECT_EQ(row.value("updated_at").toString(), "2025-03-10T09:00:00.000");
    EXPECT_EQ(row.value("source_device").toString(), "mobile");

    // Creating a method already sets the flag. Clearing it before each step means that a 1 found
    // afterwards can only come from that step's write.
    const auto markClean = [this] { db().execute(QStringLiteral("UPDATE payment_methods SET is_dirty = 0")); };
    struct Step {
        const char* name;
        std::function<void()> write;
        QString wantUpdatedAt;
    };
    // The steps build on each other: the clock gains 60,000 ms before each one, giving 09:01,
    // 09:02 and 09:03. Adding or moving a step shifts the expected times of those after it.
    const Step steps[] = {
        {"update", [&] { awaitTask(repository.update(visa, false)); }, "2025-03-10T09:01:00.000"},
        {"reorder", [&] { awaitTask(repository.reorder({visa.id})); }, "2025-03-10T09:02:00.000"},
        {"delete", [&] { awaitTask(repository.remove(visa.id)); }, "2025-03-10T09:03:00.000"},
    };
    for (const Step& step : steps) {
        markClean();
        clock.advance(60'000);
        step.write();
        row = stored(visa.id);
        EXPECT_EQ(row.value("is_dirty").toInt(), 1) << step.name;
        EXPECT_EQ(row.value("updated_at").toString(), step.wantUpdatedAt) << step.name;
        EXPECT_EQ(row.value("created_at").toString(), "2025-03-10T09:00:00.000") << step.name;
    }
}

TEST_F(PaymentMethodRepositoryTest, UpdatesAndDeletes) {
    PaymentMethodEntity visa = create(QStringLiteral("Visa"), 50000, 25);
    visa.name = QStringLiteral(" Visa Gold ");
    // The entity passed in still carries the 50000 it was created with; the flag alone makes the
    // stored target go away.
    auto updated = awaitTask(repository.update(visa, /*clearAlertAmount=*/true));
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.value().name, "Visa Gold");
    EXPECT_FALSE(PaymentMethodEntity::fromMap(stored(visa.id)).alertAmount);

    visa.name = QStringLiteral("  ");
    EXPECT_EQ(awaitTask(repository.update(visa, false)).message(), "이름을 입력해주세요");
    // The refused update must not have touched the row, so the earlier name is still there.
    EXPECT_EQ(PaymentMethodEntity::fromMap(stored(visa.id)).name, "Visa Gold");

    // A method that is not here is neither written nor reported as stored.
    PaymentMethodEntity absent = visa;
    absent.id = QStringLiteral("absent");
    absent.name = QStringLiteral("Ghost");
    EXPECT_TRUE(awaitTask(repository.update(absent, false)).isFailure());
    EXPECT_TRUE(stored(QStringLiteral("absent")).isEmpty());

    ASSERT_TRUE(awaitTask(repository.remove(visa.id)).isSuccess());
    const QString firstDeletion = stored(visa.id).value("deleted_at").toString();
    // An hour passes so that a second deletion, if it wrote a new time, would show. Removing twice
    // succeeds but keeps the first deletion time.
    clock.advance(3'600'000);
    ASSERT_TRUE(awaitTask(repository.remove(visa.id)).isSuccess());
    EXPECT_EQ(stored(visa.id).value("deleted_at").toString(), firstDeletion);
    EXPECT_TRUE(awaitTask(repository.getActive()).value().isEmpty());
    EXPECT_EQ(awaitTask(repository.getAllIncludingDeleted()).value().size(), 1);
}

TEST_F(PaymentMethodRepositoryTest, ReorderKeepsThePositionsOfUnknownIds) {
    const PaymentMethodEntity a = create(QStringLiteral("a"));
    const PaymentMethodEntity b = create(QStringLiteral("b"));
    // Each id gets its index in the list, and an unknown id still uses up its index: b is 0, zz
    // takes 1 and a is 2.
    ASSERT_TRUE(awaitTask(repository.reorder({b.id, QStringLiteral("zz"), a.id})).isSuccess());
    EXPECT_EQ(stored(b.id).value("sort_order").toInt(), 0);
    EXPECT_EQ(stored(a.id).value("sort_order").toInt(), 2);
    EXPECT_EQ(awaitTask(repository.getActive()).value().first().id, b.id);

    // A failing statement leaves the whole order as it was.
    db().exec(QStringLiteral("CREATE TRIGGER refuse_b BEFORE UPDATE ON payment_methods WHEN NEW.name = 'b' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The list names a first, so a could already have moved to 0 by the time the trigger rejects
    // b. Finding a still at 2 shows that the reorder is applied as a whole or not at all.
    const auto refused = awaitTask(repository.reorder({a.id, b.id}));
    EXPECT_TRUE(refused.message().startsWith("순서 변경 실패: ")) << refused.message().toStdString();
    EXPECT_EQ(stored(a.id).value("sort_order").toInt(), 2);
}

TEST_F(PaymentMethodRepositoryTest, CountsAndSumsLiveExpensesThroughTheMethodIndex) {
    const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
    // Both ends of the range are inclusive: the expenses exactly on start and end count, and the
    // one a millisecond later does not. That gives 1000 + 2500 = 3500.
    addExpense("m1", 1000, start);
    addExpense("m1", 2500, end);
    addExpense("m1", 4000, end.addMSecs(1));
    addExpense("m1", 9000, start, /*deleted=*/true);
    addExpense("m2", 700, start);
    // The count has no date range, so it also includes the expense after the end; only the deleted
    // one is left out, which leaves three.
    EXPECT_EQ(awaitTask(repository.countReferencingExpenses("m1")).value(), 3);
    EXPECT_DOUBLE_EQ(awaitTask(repository.sumForMethod("m1", start, end)).value(), 3500);
    // A method without expenses sums to 0, although SUM over no rows yields null in SQL.
    EXPECT_DOUBLE_EQ(awaitTask(repository.sumForMethod("none", start, end)).value(), 0);

    // SQLite names the index it uses in the detail column of the plan. The statement is written
    // out here, so the check covers this text; a changed query in the repository would have to be
    // copied over.
    QStringList plan;
    for (const Row& step : db().query(QStringLiteral(
             "EXPLAIN QUERY PLAN SELECT SUM(amount) AS total FROM expenses WHERE payment_method_id = ? AND deleted_at IS NULL "
             "AND date >= ? AND date <= ?"), {"m1", 0, 1}))
        plan << step.value("detail").toString();
    EXPECT_TRUE(plan.join(' ').contains("idx_expenses_payment_method")) << plan.join(' ').toStdString();
}

}  // namespace
}  // namespace quillet
