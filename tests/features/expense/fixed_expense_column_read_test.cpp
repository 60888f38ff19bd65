#include "expense_store_test_env.h"

#include "core/database/statement.h"
#include "features/expense/data/fixed_expense_data_source.h"
#include "models/row_values.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// What a statement's rows give through FixedExpense::fromStatement and through
// FixedExpense::fromMap: each row's record, or the error it throws.
struct FixedExpenseReads {
    QStringList typed;
    QStringList generic;
};

QString recordOrError(const std::function<FixedExpense()>& read) {
    try {
        const FixedExpense fixed = read();
        // toString() prints an absent category as the text "null".
        return fixed.toString() + (fixed.categoryId ? QStringLiteral(" with a category") : QStringLiteral(" without one"));
    } catch (const RecordFormatError& error) {
        return QString::fromUtf8(error.what());
    }
}

class FixedExpenseColumnReadTest : public ExpenseStoreTest {
protected:
    void store(const Row& values) {
        Row row{{"id", QString("fx-%1").arg(++_stored)}, {"name", "Rent"}, {"amount", 900}, {"payment_day", 5},
                {"created_at", qint64(1700000000000)}};
        for (int i = 0; i < values.size(); ++i) row.set(values.columns()[i], values.values()[i]);
        database->insert("fixed_expenses", row);
    }

    FixedExpenseReads readBothWays(const QString& sql) {
        FixedExpenseReads reads;
        Statement statement = database->prepare(sql);
        while (statement.step()) {
            reads.typed << recordOrError([&] { return FixedExpense::fromStatement(statement); });
            const Row row = statement.row();
            reads.generic << recordOrError([&] { return FixedExpense::fromMap(row); });
        }
        return reads;
    }

    int _stored = 0;
};

// Every column kind, NULLs, values of the wrong type and malformed skipped
// months: the typed read gives exactly
// what FixedExpense::fromMap gives, the same record or the same error.
TEST_F(FixedExpenseColumnReadTest, TypedReadGivesWhatTheRowReaderGives) {
    const QVariant null;
    const Row rows[] = {
        {{"category_id", "housing"}, {"last_registered_month", 202511}, {"skipped_months", "[202601,202603]"},
         {"is_excluded_from_budget", 1}},
        {{"is_active", 0}, {"category_id", null}, {"skipped_months", null}, {"last_registered_month", null}},
        // Wrong types of optional values read as absent, flags other than 1 as false.
        {{"category_id", 42}, {"last_registered_month", "soon"}, {"skipped_months", "not json"}, {"is_active", 2},
         {"is_excluded_from_budget", 1.5}},
        {{"skipped_months", "[202601,\"x\"]"}, {"is_excluded_from_budget", "1"}, {"category_id", ""}},
        {{"skipped_months", "{\"month\":202601}"}, {"name", ""}, {"amount", -5}, {"payment_day", 31}},
        {{"skipped_months", ""}, {"category_id", QByteArray("\x01")}},
        // Required columns of the wrong type fail, naming the first such column.
        {{"id", QByteArray("\x02")}},
        {{"name", QByteArray("\x03")}, {"amount", "a lot"}},
        {{"amount", 9.5}},
        {{"payment_day", "fifth"}},
        {{"is_active", 1.5}},
        {{"created_at", "yesterday"}},
    };
    for (const Row& row : rows) store(row);

    const QString sql = "SELECT " + FixedExpense::selectList() + " FROM fixed_expenses ORDER BY rowid";
    const FixedExpenseReads reads = readBothWays(sql);
    ASSERT_EQ(reads.typed.size(), int(std::size(rows)));
    EXPECT_EQ(reads.typed, reads.generic);
    // The reads of the data source go through the column read.
    EXPECT_THROW(FixedExpenseDataSource().getAll(), RecordFormatError);
    database->execute("DELETE FROM fixed_expenses WHERE rowid > 6");
    EXPECT_EQ(FixedExpenseDataSource().getAll().size(), 6);
    const std::optional<FixedExpense> first = FixedExpenseDataSource().getById("fx-1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->skippedMonths, (QList<qint64>{202601, 202603}));
    EXPECT_EQ(first->categoryId, "housing");
    EXPECT_EQ(first->lastRegisteredMonth, 202511);
    EXPECT_TRUE(first->isExcludedFromBudget);
}

}  // namespace
}  // namespace quillet::test
