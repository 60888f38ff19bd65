/*
 * Turns a stored income into an expense through the conversion service and checks both sides of
 * the result: the rows left in the database and the pushes recorded after it. Each test starts
 * from one saved income, "salary", with the clock set to a known time and an empty push list. The
 * convert helper waits for the service's task to finish, so the reads that follow see the final
 * state, whether the conversion succeeded or was refused.
 */
#include "income_store_test_env.h"

#include "features/income/data/entry_type_conversion_service.h"
#include "support/temp_dir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class EntryConversionTest : public IncomeStoreTest {
protected:
    void SetUp() override {
        IncomeStoreTest::SetUp();
        // The order of these steps matters. The clock moves after this save, so the time in
        // convertedAt belongs to the conversion, and the pushes are cleared last, so one caused by
        // this save cannot shift the indexes the tests read.
        ASSERT_TRUE(repository.save(income("salary", QDateTime(QDate(2025, 3, 1), QTime(9, 0)).toMSecsSinceEpoch())).isSuccess());
        clock.setNow(QDateTime(QDate(2025, 3, 11), QTime(8, 15, 0, 125)));
        push.pushes.clear();
    }
    static Expense lunch() {
        Expense expense;
        expense.store = "Lunch";
        expense.amount = 9000;
        expense.categoryId = "food";
        expense.date = QDateTime(QDate(2025, 3, 1), QTime(9, 0)).toMSecsSinceEpoch();
        return expense;
    }
    Result<qint64> convert(const Expense& expense, const QString& incomeId = QStringLiteral("salary")) {
        return awaitTask(service.convertIncomeToExpense(expense, incomeId));
    }
    int expenseRows() { return database->queryValue("SELECT COUNT(*) FROM expenses").toInt(); }

    EntryTypeConversionService service{EntryConversionDataSource(context)};
    const QString convertedAt = "2025-03-11T08:15:00.125";
};

TEST_F(EntryConversionTest, TheIncomeBecomesAnExpenseInOneStepAndBothArePushedAfterIt) {
    const Result<qint64> converted = convert(lunch());
    ASSERT_TRUE(converted.isSuccess()) << converted.message().toStdString();
    const Row income = stored("salary");
    EXPECT_EQ(income.value("deleted_at").toString(), convertedAt);
    EXPECT_EQ(income.value("updated_at").toString(), convertedAt);
    // The dereference relies on the success asserted above: without a converted id there would be
    // no row to read.
    const Row expense = *database->queryFirst("SELECT * FROM expenses WHERE id = ?", {converted.value()});
    EXPECT_EQ(expense.value("store").toString(), "Lunch");
    EXPECT_EQ(expense.value("created_at").toString(), convertedAt);
    EXPECT_EQ(expense.value("updated_at").toString(), convertedAt);
    EXPECT_EQ(expense.value("is_dirty").toInt(), 1);
    // The lunch expense carries no cloud id, so one has to be made for it: 32 hex digits and 4
    // hyphens give the 36 characters.
    EXPECT_EQ(expense.value("cloud_id").toString().size(), 36);
    EXPECT_EQ(queuedDeletes(), 1);
    // An ASSERT, because the indexing below would run past the end of a shorter list. The new
    // expense goes first and the delete of the income second.
    ASSERT_EQ(push.pushes.size(), 2u);
    EXPECT_EQ(push.pushes[0].table, "expenses");
    EXPECT_EQ(push.pushes[0].row.value("id").toLongLong(), converted.value());
    EXPECT_EQ(push.pushes[1].table, "incomes");
    EXPECT_TRUE(push.pushes[1].isDelete);
    EXPECT_EQ(push.pushes[1].cloudId, "salary");

    // Converted once: it is no longer there to convert.
    const Result<qint64> again = convert(lunch());
    ASSERT_TRUE(again.isFailure());
    EXPECT_EQ(again.message(), "entry-conversion-original-missing");
    EXPECT_EQ(expenseRows(), 1);
}

TEST_F(EntryConversionTest, OnlyAnIncomeOfNoFixedIncomeConverts) {
    Income markedOnly = income("marked", 1);
    // The flag alone does not stop a conversion. What does is a fixedIncomeId, which the next
    // income carries.
    markedOnly.isFixedIncome = true;
    Income ofFixed = income("of-fixed", 1);
    ofFixed.fixedIncomeId = "fixed-1";
    ASSERT_TRUE(repository.save(markedOnly).isSuccess());
    ASSERT_TRUE(repository.save(ofFixed).isSuccess());

    EXPECT_TRUE(convert(lunch(), "marked").isSuccess());
    const Result<qint64> refused = convert(lunch(), "of-fixed");
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.message(), "entry-conversion-not-convertible");
    EXPECT_TRUE(stored("of-fixed").isNull("deleted_at"));
    EXPECT_EQ(convert(lunch(), "unknown").message(), "entry-conversion-original-missing");
    // One row for three attempts: "marked" made it, while the refused and the unknown income added
    // none.
    EXPECT_EQ(expenseRows(), 1);
}

TEST_F(EntryConversionTest, AGivenCloudIdAndReceiptAreStoredAsAnyNewExpenseStoresThem) {
    const QString receipts = openReceiptsFolder();
    TempDir outside;
    Expense expense = lunch();
    expense.cloudId = "given-cloud-id";
    expense.imagePath = writeFile(outside.path() + "/picked.jpg");
    const Result<qint64> converted = convert(expense);
    ASSERT_TRUE(converted.isSuccess()) << converted.message().toStdString();
    const Row row = *database->queryFirst("SELECT cloud_id, imagePath FROM expenses WHERE id = ?", {converted.value()});
    EXPECT_EQ(row.value("cloud_id").toString(), "given-cloud-id");
    // The picked file lies outside the receipts folder. The row must hold a bare file name
    // starting with "receipt_", which resolves inside that folder, and the push must carry the
    // same name.
    const QString image = row.value("imagePath").toString();
    EXPECT_TRUE(image.startsWith("receipt_")) << image.toStdString();
    EXPECT_TRUE(QFileInfo(receipts + "/" + image).isFile());
    EXPECT_EQ(push.pushes[0].row.value("imagePath").toString(), image);
}

TEST_F(EntryConversionTest, AFailedInsertLeavesTheIncomeLiveAndNothingQueuedOrPushed) {
    // In SQLite, RAISE(ABORT) undoes just the failing statement and leaves an open transaction
    // open. An income already marked deleted in that transaction would stay so unless the whole of
    // it is rolled back, which is what the checks below look for.
    database->exec("CREATE TRIGGER refuse_expenses BEFORE INSERT ON expenses BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    const Result<qint64> converted = convert(lunch());
    ASSERT_TRUE(converted.isFailure());
    EXPECT_TRUE(converted.message().contains("disk says no")) << converted.message().toStdString();
    EXPECT_TRUE(stored("salary").isNull("deleted_at"));
    EXPECT_EQ(queuedDeletes(), 0);
    EXPECT_TRUE(push.pushes.empty());
}

}  // namespace
}  // namespace quillet::test
