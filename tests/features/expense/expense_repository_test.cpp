/*
 * Drives the expense repository through its public calls and checks what callers get back: the
 * result values, the failure texts, and whether a failure carries an exception. Rows come either
 * from insertRow, which puts them in the table past the repository, or from the repository's own
 * saves. Two repositories are used side by side: one works on the fixture's database and reports
 * to a recording push target, the other is given a null database so that its calls fail. Writes
 * answer through tasks that awaitTask waits for, while reads and removals return their result
 * directly.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::test {
namespace {

class ExpenseRepositoryTest : public ExpenseStoreTest {
protected:
    // The cloud id comes first because most callers set only that; expense({}, id) leaves it out
    // and sets the row id instead.
    static Expense expense(std::optional<QString> cloudId = std::nullopt, std::optional<qint64> id = std::nullopt) {
        Expense e;
        e.id = id;
        e.store = "Cafe";
        e.amount = 4500;
        e.date = localMs(QDate(2025, 3, 10));
        e.cloudId = cloudId;
        return e;
    }

    // Must stay declared above the repository: the data source holds a callback that returns this
    // member's address, and members are destroyed in reverse order, so the target outlives the
    // repository that points to it.
    RecordingPushTarget push;
    ExpenseRepositoryImpl repository{std::make_shared<ExpenseDataSource>(
        ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }})};
    // A store whose connection is gone: every call meets a database error.
    ExpenseRepositoryImpl broken{std::make_shared<ExpenseDataSource>(
        ExpenseDataSource::Dependencies{.database = [] { return std::shared_ptr<Database>(); }})};
};

TEST_F(ExpenseRepositoryTest, FailuresCarryTheirFixedTextsInTheirStyle) {
    const qint64 taken = insertRow("Taken", localMs(QDate(2025, 3, 9)), {{"cloud_id", "taken"}});
    const qint64 deleted = insertRow("Deleted", localMs(QDate(2025, 3, 9)), {{"deleted_at", "2025-03-09T10:00:00.000"}});
    const QString noDatabase = "the local database is not open";
    // The three styles differ in two ways. fixedText wants the exact message and no exception,
    // exceptionStyle the exact message plus the exception, and textStyle a prefix followed
    // somewhere by the error's own words, again without an exception.
    enum Style { fixedText, exceptionStyle, textStyle };
    struct Case {
        const char* operation;
        std::function<Result<void>()> run;
        QString message;  // the text style: the prefix
        Style style;
        QString detail = {};  // the text style: what the error said
    };
    // Drops the success value so that results of different types fit the one signature in the
    // table; a failure passes through with its message and exception.
    auto voided = [](auto result) { return result.isSuccess() ? Result<void>(ok()) : Result<void>(result.failure()); };
    // The update without id runs on the broken repository on purpose: it gets its own text only if
    // the id is checked before the database is touched, otherwise "Failed to update expense" would
    // come back. The id taken + 100 stands for a row that was never inserted.
    const Case cases[] = {
        {"save of a taken cloud id", [&] { return voided(awaitTask(repository.save(expense("taken")))); },
         "Failed to save expense: ", textStyle, "UNIQUE constraint failed: expenses.cloud_id"},
        {"update without id", [&] { return awaitTask(broken.update(expense())); }, "Expense ID is required", fixedText},
        {"update of no row", [&] { return awaitTask(repository.update(expense({}, taken + 100))); }, "Expense not found for update", fixedText},
        {"update of a deleted row", [&] { return awaitTask(repository.update(expense({}, deleted))); }, "Expense not found for update", fixedText},
        {"update, database error", [&] { return awaitTask(broken.update(expense({}, taken))); }, "Failed to update expense", exceptionStyle},
        {"delete of a deleted row", [&] { return repository.remove(deleted); }, "Expense not found for deletion", fixedText},
        {"delete, database error", [&] { return broken.remove(taken); }, "Failed to delete expense", exceptionStyle},
        {"list", [&] { return voided(broken.getAll()); }, "Failed to fetch expense list", exceptionStyle},
        {"range", [&] { return voided(broken.getByDateRange(QDateTime::currentDateTime(), QDateTime::currentDateTime())); },
         "Failed to fetch expenses by date range", exceptionStyle},
        {"one", [&] { return voided(broken.getById(taken)); }, "Failed to fetch expense", exceptionStyle},
        {"batch", [&] { return voided(awaitTask(broken.saveAll({expense()}))); },
         "Failed to save expenses in batch: ", textStyle, noDatabase},
        {"instalments", [&] { return voided(broken.updateAndSaveAll(expense({}, taken), {expense()})); },
         "Failed to save installment conversion: ", textStyle, noDatabase},
    };
    for (const Case& c : cases) {
        const Result<void> result = c.run();
        ASSERT_TRUE(result.isFailure()) << c.operation;
        const QString& message = result.failure().message;
        if (c.style == textStyle) {
            EXPECT_TRUE(message.startsWith(c.message) && message.contains(c.detail)) << c.operation << ": " << message.toStdString();
        } else {
            EXPECT_EQ(message, c.message) << c.operation;
        }
        // Checked for all three styles, so a text that matches is not enough: an exception
        // attached to a fixed or prefixed message fails the case too.
        EXPECT_EQ(bool(result.failure().exception), c.style == exceptionStyle) << c.operation;
    }
}

TEST_F(ExpenseRepositoryTest, WritesSucceedThroughTheStore) {
    const Result<qint64> saved = awaitTask(repository.save(expense()));
    ASSERT_TRUE(saved.isSuccess());
    Expense edited = *repository.getById(saved.value()).value();
    edited.store = "Bakery";
    EXPECT_TRUE(awaitTask(repository.update(edited)).isSuccess());
    EXPECT_EQ(repository.getById(saved.value()).value()->store, "Bakery");
    EXPECT_TRUE(repository.remove(saved.value()).isSuccess());
    // Reading a removed expense is a success holding an empty optional, not a failure; the removal
    // repeated below is what fails.
    EXPECT_FALSE(repository.getById(saved.value()).value());
    EXPECT_EQ(repository.remove(saved.value()).failure().message, "Expense not found for deletion");
}

// A chunk refused whole is stored again row by row: the row at fault alone
// is reported, the others are kept with their ids in list order.
TEST_F(ExpenseRepositoryTest, AnImportChunkWithOneBadRowReportsThatRowAloneAndStoresTheOthers) {
    insertRow("Taken", localMs(QDate(2025, 3, 9)), {{"cloud_id", "taken"}});
    const Result<BatchSaveReport> mixed = awaitTask(repository.saveAllForImport({expense("a"), expense("taken"), expense("c")}));
    ASSERT_TRUE(mixed.isSuccess());
    EXPECT_EQ(mixed.value().failedIndexes, (QSet<int>{1}));
    // savedIds has no gap for the failed row, so its positions are not those of the input:
    // savedIds[1] belongs to "c", which was at index 2 of the list.
    ASSERT_EQ(mixed.value().savedIds.size(), 2);
    EXPECT_EQ(database->queryValue("SELECT cloud_id FROM expenses WHERE id = ?", {mixed.value().savedIds[0]}).toString(), "a");
    EXPECT_EQ(database->queryValue("SELECT cloud_id FROM expenses WHERE id = ?", {mixed.value().savedIds[1]}).toString(), "c");
    // The seeded row plus "a" and "c". A count of 4 would mean that the refused first attempt had
    // left a row behind before the rows were stored singly.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 3);

    const Result<BatchSaveReport> good = awaitTask(repository.saveAllForImport({expense("d"), expense("e")}));
    ASSERT_TRUE(good.isSuccess());
    EXPECT_EQ(good.value().savedIds.size(), 2);
    EXPECT_TRUE(good.value().failedIndexes.isEmpty());
    // Imports are sent by the next synchronisation, not one by one.
    EXPECT_TRUE(push.pushes.empty());
}

}  // namespace
}  // namespace quillet::test
