#include "expense_store_test_env.h"

#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_repository_impl.h"
#include "models/row_values.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseRowReaderTest : public ExpenseStoreTest {
protected:
    QList<Expense> readGenerically() {
        QList<Expense> expenses;
        for (const Row& row : database->query("SELECT * FROM expenses WHERE deleted_at IS NULL ORDER BY date DESC, id DESC"))
            expenses.append(Expense::fromMap(row));
        return expenses;
    }
};

// Every column kind, NULLs, values of the wrong type and the time forms that
// older versions and the phone left behind: the typed read gives exactly the
// records that Expense::fromMap gives.
TEST_F(ExpenseRowReaderTest, TypedReadGivesTheRecordsOfTheGenericRead) {
    ScopedTimeZone zone("America/New_York");
    const qint64 day = localMs(QDate(2025, 3, 9), QTime(1, 0));
    const QVariant null;
    const Row rows[] = {
        {{"originalText", "receipt text"}, {"imagePath", "receipt_1.jpg"}, {"memo", "lunch"},
         {"items", R"([{"name":"coffee","price":4500,"quantity":2}])"}, {"is_fixed_expense", 1}, {"fixed_expense_id", "fx"},
         {"is_installment", 1}, {"installment_months", 3}, {"installment_current", 2}, {"installment_group_id", "g"},
         {"is_early_payoff", 1}, {"is_excluded_from_budget", 1}, {"created_at", "2025-03-09T02:30:00.000"},
         {"updated_at", "2025-11-02T01:30:00.123456"}, {"input_source", "scan"}, {"ai_suggested_category_id", "cafe"},
         {"payment_method_id", "card"}, {"image_uploaded_at", "2025-03-09T03:00:00Z"},
         {"image_purged_at", "2025-03-09 03:00:00"}, {"cloud_id", "c-1"}},
        {{"originalText", null}, {"imagePath", null}, {"memo", null}, {"items", null}, {"fixed_expense_id", null},
         {"installment_months", null}, {"created_at", "2025-03-09"}, {"updated_at", "not a time"}, {"input_source", null},
         {"image_uploaded_at", null}, {"cloud_id", null}},
        // Wrong types: optional values read as absent, flags other than 1 as false.
        {{"amount", 1200}, {"imagePath", "/elsewhere/photo.jpg"}, {"items", "{not json"}, {"is_fixed_expense", 2},
         {"is_installment", "1"}, {"installment_months", "three"}, {"installment_current", 2.5}, {"memo", 42},
         {"created_at", 1700000000}, {"updated_at", "2025-03-09T10:00:00.1234567"}, {"input_source", "voice"},
         {"image_purged_at", "2025-03-09T10:00:00.123+09:00"}, {"categoryId", ""}},
        {{"store", ""}, {"amount", -0.5}, {"date", -1000}, {"created_at", "1969-12-31T23:59:59.999"},
         {"updated_at", "2025-03-09T24:00:00"}},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) insertRow(QString("store %1").arg(i), day + i * 60000, rows[i]);
    const QList<Expense> typed = ExpenseDataSource().getAll();
    ASSERT_EQ(typed.size(), int(std::size(rows)));
    EXPECT_EQ(typed, readGenerically());
}

TEST_F(ExpenseRowReaderTest, AMalformedRowFailsTheReadAsTheGenericReadDoesAndTheRepositoryAnswersAFailure) {
    struct Case {
        const char* column;
        QVariant value;
        const char* message;
    };
    const Case cases[] = {
        {"store", QByteArray("\x01"), "type error: column store is not text"},
        {"amount", "a lot", "type error: column amount is not a number"},
        {"date", 1.5, "type error: column date is not an integer"},
    };
    for (const Case& c : cases) {
        database->execute("DELETE FROM expenses");
        insertRow("store", localMs(QDate(2025, 3, 10)), {{c.column, c.value}});
        try {
            ExpenseDataSource().getAll();
            ADD_FAILURE() << c.column << " read without error";
        } catch (const RecordFormatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_THROW(readGenerically(), RecordFormatError);
        const Result<QList<Expense>> result = ExpenseRepositoryImpl().getAll();
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.message(), "Failed to fetch expense list");
        EXPECT_EQ(describeException(result.exception()), c.message);
    }
}

}  // namespace
}  // namespace quillet::test
