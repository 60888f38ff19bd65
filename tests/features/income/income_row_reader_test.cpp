/*
 * Holds the typed reads of the income data source to the generic read, which builds each record
 * with Income::fromMap. Rows go straight into the table, past the repository, so they can carry
 * values an Income could not hold, such as text for an amount. Both reads then run over the same
 * rows and must agree on records, order and errors.
 */
#include "income_store_test_env.h"

#include "models/row_values.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class IncomeRowReaderTest : public IncomeStoreTest {
protected:
    void insertRaw(const QString& id, const QVariant& amount, const QVariant& date, const Row& extra) {
        Row row{{"id", id}, {"amount", amount}, {"date", date}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        database->insert("incomes", row);
    }
    // The reference for the comparisons. It leaves out deleted rows and sorts by date, then id,
    // both descending, so its result can be compared with the typed lists position by position.
    QList<Income> readGenerically() {
        QList<Income> incomes;
        for (const Row& row : database->query("SELECT * FROM incomes WHERE deleted_at IS NULL ORDER BY date DESC, id DESC"))
            incomes.append(Income::fromMap(row));
        return incomes;
    }
};

// NULLs, values of the wrong type and the time forms that older versions and
// the phone left behind: the typed read gives exactly what Income::fromMap
// gives for the same rows.
TEST_F(IncomeRowReaderTest, TypedReadGivesTheRecordsOfTheGenericRead) {
    // Set before any time is built. In this zone 02:30 on 9 March 2025 is skipped by the clock
    // change and 01:30 on 2 November occurs twice, so both reads must resolve such times alike.
    ScopedTimeZone zone("America/New_York");
    const qint64 day = QDateTime(QDate(2025, 3, 9), QTime(1, 0)).toMSecsSinceEpoch();
    const QVariant null;
    insertRaw("full", 3000000.5, day, {{"category_id", "income_salary"}, {"source", "Salary"}, {"memo", "March"},
                                       {"is_fixed_income", 1}, {"fixed_income_id", "fx"},
                                       {"created_at", "2025-03-09T02:30:00.000"}, {"updated_at", "2025-11-02T01:30:00.123456"}});
    insertRaw("nulls", 1200, day + 60000, {{"category_id", null}, {"source", null}, {"memo", null},
                                           {"created_at", "2025-03-09"}, {"updated_at", "not a time"}});
    insertRaw("odd", -0.5, day + 120000, {{"category_id", 5}, {"source", ""}, {"memo", 42}, {"is_fixed_income", 2},
                                          {"fixed_income_id", 7}, {"created_at", 1700000000},
                                          {"updated_at", "2025-03-09T10:00:00.123+09:00"}});
    const QList<Income> typed = source.getAllActive();
    // Asserted first, so that two empty lists cannot pass as equal.
    ASSERT_EQ(typed.size(), 3);
    EXPECT_EQ(typed, readGenerically());
}

// Category ids of one length, an empty one, a number and none, interleaved:
// the sums read shares equal ids and gives each row what the generic read has.
TEST_F(IncomeRowReaderTest, SumsReadGivesTheCategoriesAndFiguresOfTheGenericRead) {
    const qint64 day = QDateTime(QDate(2025, 3, 10), QTime(9, 0)).toMSecsSinceEpoch();
    const QVariant categories[] = {"cat_a", "cat_b", "", QVariant(), 5, "cat_a", "cat_b", "", "cat_abc", QVariant(), "cat_a"};
    int n = 0;
    for (const QVariant& category : categories) {
        ++n;
        // Eleven rows, r01 to r11, a minute apart, with amounts from 100.5 to 1105.5: distinct
        // dates fix the order, and distinct amounts would show a row that got another's figures.
        insertRaw(QStringLiteral("r%1").arg(n, 2, 10, QLatin1Char('0')), n * 100.5, day + n * 60000, {{"category_id", category}});
    }
    const QList<Income> generic = readGenerically();
    const QList<Income> sums = source.getAllActiveAmounts();
    ASSERT_EQ(sums.size(), generic.size());
    for (qsizetype i = 0; i < sums.size(); ++i) {
        EXPECT_EQ(sums[i].amount, generic[i].amount) << i;
        EXPECT_EQ(sums[i].categoryId, generic[i].categoryId) << i;
        EXPECT_EQ(sums[i].date, generic[i].date) << i;
    }
}

TEST_F(IncomeRowReaderTest, AMalformedRowFailsAsTheGenericReadDoesAndTheRepositoryAnswersAFailure) {
    struct Case {
        const char* id;
        QVariant amount, date;
        const char* message;
    };
    const qint64 day = QDateTime(QDate(2025, 3, 10), QTime(9, 0)).toMSecsSinceEpoch();
    const Case cases[] = {
        {"a", "a lot", day, "type error: column amount is not a number"},
        {"d", 1000, 1.5, "type error: column date is not an integer"},
    };
    for (const Case& c : cases) {
        // Leaves one row per case, so the error can only come from the row inserted next.
        database->execute("DELETE FROM incomes");
        insertRaw(c.id, c.amount, c.date, {});
        // Caught by hand because the text is compared too; an exception of another type escapes
        // and fails the test.
        try {
            source.getAllActive();
            ADD_FAILURE() << c.id << " read without error";
        } catch (const RecordFormatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_THROW(readGenerically(), RecordFormatError);
        const Result<QList<Income>> result = repository.getAll();
        ASSERT_TRUE(result.isFailure());
        // The failure keeps the original exception, so the column's message arrives unchanged.
        EXPECT_EQ(describeException(result.exception()), c.message);
    }
}

}  // namespace
}  // namespace quillet::test
