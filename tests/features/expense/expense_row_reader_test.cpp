/*
 * Holds the fast reads of expenses to the answers of a slower reference read over the same rows.
 * Each test seeds rows through insertRow, odd column types included, then runs both and compares.
 * For the full list the reference is Expense::fromMap over a plain SELECT; for sums, entries and
 * range checks it is the base class version, reached with a qualified call such as
 * repository.ExpenseRepository::sumBudgetSpending, which bypasses the virtual override on the same
 * object. Spelled-out numbers stand beside many comparisons, so that two equal but wrong answers
 * do not pass. Where a test sets a time zone, it does so before any local time is computed.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_repository_impl.h"
#include "models/row_values.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace quillet::test {
namespace {

class ExpenseRowReaderTest : public ExpenseStoreTest {
protected:
    // The filter and the order must match those of getAll, since the lists are compared element by
    // element; id DESC settles rows that share a date.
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
    // Set before localMs is called, because the stored milliseconds depend on the zone. In New
    // York 02:30 on 2025-03-09 is skipped by the clock change and 01:30 on 2025-11-02 happens
    // twice, so the rows below hold one local time that does not exist and one that is ambiguous.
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
    // One minute between rows gives each its own date and so a fixed order. The last row replaces
    // its date with -1000, one second before the epoch, and therefore sorts to the end of the
    // list.
    for (int i = 0; i < int(std::size(rows)); ++i) insertRow(QString("store %1").arg(i), day + i * 60000, rows[i]);
    const QList<Expense> typed = ExpenseDataSource().getAll();
    // Without the expected count, two reads that both lost the same rows would still compare
    // equal.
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
        // Leaves the malformed row alone in the table, so that the error can only come from the
        // column under test.
        database->execute("DELETE FROM expenses");
        insertRow("store", localMs(QDate(2025, 3, 10)), {{c.column, c.value}});
        try {
            ExpenseDataSource().getAll();
            ADD_FAILURE() << c.column << " read without error";
        } catch (const RecordFormatError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // Only the exception type is compared for the generic read; the exact text is asked of the
        // typed read above and of the exception that the repository puts into its failure below.
        EXPECT_THROW(readGenerically(), RecordFormatError);
        const Result<QList<Expense>> result = ExpenseRepositoryImpl().getAll();
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.message(), "Failed to fetch expense list");
        EXPECT_EQ(describeException(result.exception()), c.message);
    }
}

// The narrow budget reads against the whole read of the same window: the
// same rows count, rounded the same way, in the same categories.
TEST_F(ExpenseRowReaderTest, BudgetSpendingReadsGiveWhatTheWholeReadGives) {
    ScopedTimeZone zone("America/New_York");
    const QDate first(2025, 3, 8), last(2025, 3, 10);  // a daylight-saving change inside
    struct Seeded {
        qint64 date;
        Row extra;
    };
    // Of these eleven rows five count: the first four and the one at 23:59:59.999 on the last day.
    // Three are excluded by their flag, one is deleted, and the last two lie one millisecond
    // before and exactly at the end of the three days.
    const Seeded seeded[] = {
        {localMs(first, QTime(0, 0)), {{"amount", 1.5}}},
        {localMs(first, QTime(9, 0)), {{"amount", -1.5}, {"categoryId", "cafe"}}},
        {localMs(QDate(2025, 3, 9), QTime(3, 0)), {{"amount", 2.4}, {"categoryId", ""}}},
        {localMs(QDate(2025, 3, 9), QTime(3, 0)), {{"amount", 7}, {"categoryId", 5}}},
        {localMs(last, QTime(23, 59, 59, 999)), {{"amount", 10.5}}},
        {localMs(last, QTime(12, 0)), {{"amount", 100}, {"is_excluded_from_budget", 1}}},
        // The column's integer affinity stores these two as 1 as well.
        {localMs(last, QTime(12, 0)), {{"amount", 200}, {"is_excluded_from_budget", 1.0}}},
        {localMs(last, QTime(12, 0)), {{"amount", 300}, {"is_excluded_from_budget", "1"}, {"categoryId", "cafe"}}},
        {localMs(last, QTime(12, 0)), {{"amount", 400}, {"deleted_at", "2025-03-10T12:00:00.000"}}},
        {localMs(first.addDays(-1), QTime(23, 59, 59, 999)), {{"amount", 1000}}},
        {localMs(last.addDays(1), QTime(0, 0)), {{"amount", 2000}}},
    };
    for (const Seeded& row : seeded) insertRow("store", row.date, row.extra);

    ExpenseRepositoryImpl repository;
    // The times of day are chosen to cut rows off if they were taken literally: 15:00 would lose
    // both rows of the first day and 01:00 the 10.5 late on the last. Both still count, because
    // the window is widened to whole days.
    const QDateTime start(first, QTime(15, 0)), end(last, QTime(1, 0));
    // An absent filter and an empty list are separate cases. "food" is the category insertRow
    // gives when a row names none, "" matches a stored empty text, and "gift" matches no row.
    const std::optional<QStringList> filters[] = {std::nullopt, QStringList{}, QStringList{"food"}, QStringList{"other", "cafe"}, QStringList{""},
                                                  QStringList{"gift"}};
    for (const std::optional<QStringList>& categories : filters) {
        SCOPED_TRACE(categories ? categories->join(",").toStdString() : "absent");
        const Result<qint64> narrow = repository.sumBudgetSpending(start, end, categories);
        const Result<qint64> whole = repository.ExpenseRepository::sumBudgetSpending(start, end, categories);
        ASSERT_TRUE(narrow.isSuccess()) << narrow.message().toStdString();
        EXPECT_EQ(narrow.value(), whole.value());
        // Split on the daylight-saving day: its part counts from its own midnight.
        const QDateTime split(QDate(2025, 3, 9), QTime(20, 0));
        const Result<BudgetSpendingTotals> narrowSplit = repository.sumBudgetSpendingSplit(start, end, split, categories);
        const Result<BudgetSpendingTotals> wholeSplit = repository.ExpenseRepository::sumBudgetSpendingSplit(start, end, split, categories);
        ASSERT_TRUE(narrowSplit.isSuccess()) << narrowSplit.message().toStdString();
        EXPECT_EQ(narrowSplit.value(), wholeSplit.value());
        // Splitting must not change the total: the split only says how much of it falls on or
        // after the split day.
        EXPECT_EQ(narrowSplit.value().total, narrow.value());
    }
    // Each amount is rounded before adding: 1.5 gives 2, -1.5 gives -2, 2.4 gives 2, 7 stays and
    // 10.5 gives 11, together 20. The part from 9 March leaves out the first day's 2 and -2, which
    // cancel, so it is 20 as well.
    EXPECT_EQ(repository.sumBudgetSpendingSplit(start, end, QDateTime(QDate(2025, 3, 9), QTime(20, 0)), std::nullopt).value(),
              (BudgetSpendingTotals{2 - 2 + 2 + 7 + 11, 2 + 7 + 11}));
    EXPECT_EQ(repository.sumBudgetSpending(start, end, std::nullopt).value(), 2 - 2 + 2 + 7 + 11);

    // Only the whole read's entries are sorted; the narrow list is compared as it comes. The two
    // rows at 03:00 on 9 March share a date, so their tie is settled here by amount, 2.4 before 7,
    // which is also the order they were inserted in.
    const auto byDateAndAmount = [](QList<BudgetSpendingEntry> entries) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return std::tie(a.dateMs, a.amount, a.categoryId) < std::tie(b.dateMs, b.amount, b.categoryId);
        });
        return entries;
    };
    const QList<BudgetSpendingEntry> narrow = repository.getBudgetSpending(start, end).value();
    EXPECT_TRUE(std::is_sorted(narrow.begin(), narrow.end(), [](const auto& a, const auto& b) { return a.dateMs < b.dateMs; }));
    EXPECT_EQ(narrow, byDateAndAmount(repository.ExpenseRepository::getBudgetSpending(start, end).value()));
    EXPECT_EQ(narrow.size(), 5);

    // Whether a window holds anything, without reading it: the edges of
    // whole days, and a day with only a deleted expense.
    database->execute("INSERT INTO expenses (store, amount, categoryId, date, deleted_at) VALUES ('gone', 1, 'food', ?, 'x')",
                      {localMs(QDate(2025, 3, 20))});
    // In order: a window full of rows, one holding only the last millisecond of a day, one whose
    // only row sits at its opening midnight, an empty one, the day of the deleted row, and a long
    // empty stretch that stops a day short of the nearest row.
    const std::pair<QDate, QDate> windows[] = {{first, last},
                                               {first.addDays(-1), first.addDays(-1)},
                                               {last.addDays(1), last.addDays(5)},
                                               {last.addDays(2), last.addDays(5)},
                                               {QDate(2025, 3, 20), QDate(2025, 3, 20)},
                                               {QDate(2000, 1, 1), first.addDays(-2)}};
    for (const auto& [from, to] : windows) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " .. " + to.toString(Qt::ISODate).toStdString());
        // For a window of a single day the start, 18:00, lies after the end, 06:00. An answer of
        // true is then possible only if both are widened to the edges of their days.
        const QDateTime windowStart(from, QTime(18, 0)), windowEnd(to, QTime(6, 0));
        EXPECT_EQ(repository.hasExpensesInRange(windowStart, windowEnd).value(),
                  repository.ExpenseRepository::hasExpensesInRange(windowStart, windowEnd).value());
    }
    // Start and end are the same instant, 09:00, yet the row at midnight of that day is found.
    EXPECT_TRUE(repository.hasExpensesInRange(QDateTime(last.addDays(1), QTime(9, 0)), QDateTime(last.addDays(1), QTime(9, 0))).value());
    EXPECT_FALSE(repository.hasExpensesInRange(QDateTime(QDate(2025, 3, 20), QTime()), QDateTime(QDate(2025, 3, 20), QTime())).value());
}

// The budget sum is taken in SQL; each amount is rounded half away from zero
// before it is added, as the whole read rounds it, refunds and the amounts
// where SQLite's ROUND and llround part included. An amount of 2^52 or more,
// or a category stored as a blob sends the sum back to the row loop, which
// still gives the whole read's answer.
TEST_F(ExpenseRowReaderTest, BudgetSumsRoundEachAmountAsTheWholeReadDoes) {
    const QDate day(2025, 3, 10);
    struct Case {
        double amount;
        qint64 rounded;  // llround's answer, spelled out
    };
    // 0.49999999999999994 must give 0, though adding 0.5 to it in double arithmetic yields exactly
    // 1. 4503599627370495.5 is the largest double that still has a half, just under 2^52.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already
    // 9007199254740992 before any rounding.
    const Case cases[] = {
        {0.5, 1}, {-0.5, -1}, {1.5, 2}, {2.5, 3}, {-2.5, -3}, {0.49999999999999994, 0}, {-0.49999999999999994, 0},
        {0.5000000000000001, 1}, {1e-300, 0}, {-1e-300, 0}, {-0.0, 0}, {1234.4999999999998, 1234}, {-1234.5, -1235},
        {4503599627370495.5, 4503599627370496}, {-4503599627370495.5, -4503599627370496}, {4503599627370496.0, 4503599627370496},
        {9007199254740993.0, 9007199254740992}, {3e15 + 0.5, 3000000000000001}, {-7.0, -7}, {1e6 + 0.49999999, 1000000},
    };
    ExpenseRepositoryImpl repository;
    // Serves as start, end and split at once. The window still covers the whole day, so the row at
    // 09:00 counts, and the part from the split equals the total.
    const QDateTime at(day, QTime(12, 0));
    qint64 total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.amount, 'g', 17).toStdString());
        database->execute("DELETE FROM expenses");
        insertRow("store", localMs(day, QTime(9, 0)), {{"amount", c.amount}});
        EXPECT_EQ(repository.sumBudgetSpending(at, at, std::nullopt).value(), c.rounded);
        EXPECT_EQ(repository.ExpenseRepository::sumBudgetSpending(at, at, std::nullopt).value(), c.rounded);
        EXPECT_EQ(repository.sumBudgetSpendingSplit(at, at, at, std::nullopt).value(), (BudgetSpendingTotals{c.rounded, c.rounded}));
        total += c.rounded;
    }
    // All together (those SQL sums), with excluded rows, other categories and
    // a day before the split.
    database->execute("DELETE FROM expenses");
    qint64 summed = 0;
    database->transaction([&] {
        for (const Case& c : cases) {
            // Keeps out amounts of 2^52 and above, since one such row would send the whole sum to
            // the row loop and the SQL path would go untested. That skips 4503599627370496.0 and
            // 9007199254740993.0; the amounts ending in 495.5 stay in.
            if (std::abs(c.amount) >= 4503599627370496.0) continue;
            insertRow("store", localMs(day, QTime(9, 0)), {{"amount", c.amount}});
            summed += c.rounded;
        }
    });
    // These three rows set up the expected values: 1e9 must not show up anywhere, 2.5 adds 3 to
    // "cafe" on the split day, and -10.5 adds -11 to "cafe" on the day before it.
    insertRow("store", localMs(day, QTime(10, 0)), {{"amount", 1e9}, {"is_excluded_from_budget", 1}});
    insertRow("store", localMs(day, QTime(10, 0)), {{"amount", 2.5}, {"categoryId", "cafe"}});
    insertRow("store", localMs(day.addDays(-1), QTime(10, 0)), {{"amount", -10.5}, {"categoryId", "cafe"}});
    const QDateTime from(day.addDays(-1), QTime(8, 0));
    const std::optional<QStringList> filters[] = {std::nullopt, QStringList{"food"}, QStringList{"cafe"}, QStringList{"cafe", "food"}};
    // One entry for each filter, as total and part from the split. For "cafe" alone that is 3 - 11
    // = -8 and 3; the rows of the table above are all "food", so that filter gives summed twice.
    const BudgetSpendingTotals want[] = {{summed + 3 - 11, summed + 3}, {summed, summed}, {3 - 11, 3}, {summed + 3 - 11, summed + 3}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(repository.sumBudgetSpendingSplit(from, at, at, filters[i]).value(), want[i]);
        EXPECT_EQ(repository.ExpenseRepository::sumBudgetSpendingSplit(from, at, at, filters[i]).value(), want[i]);
    }
    // Rows the SQL sum leaves to the loop: the answers stay the whole read's.
    const std::pair<const char*, QVariant> loopRows[] = {{"amount", 1e17}, {"categoryId", QByteArray("food")}};
    // The rows are not removed between passes, so the second pass reads the large amount and the
    // blob category together.
    for (const auto& [column, value] : loopRows) {
        SCOPED_TRACE(column);
        insertRow("store", localMs(day, QTime(11, 0)), {{column, value}});
        const Result<BudgetSpendingTotals> loop = repository.sumBudgetSpendingSplit(from, at, at, std::nullopt);
        const Result<BudgetSpendingTotals> whole = repository.ExpenseRepository::sumBudgetSpendingSplit(from, at, at, std::nullopt);
        ASSERT_TRUE(loop.isSuccess());
        EXPECT_EQ(loop.value(), whole.value());
    }
    // Ties the two running totals together: they differ by exactly the two amounts skipped in the
    // combined run. A new case of 2^52 or more has to be added here as well.
    EXPECT_EQ(total, summed + 4503599627370496 + 9007199254740992);
}

// The SQL sum counts a row out only where the whole read does (an integer 1
// in the exclusion flag), and finds the rows it leaves to the loop through
// their own index; a file without that index gets the same answers.
TEST_F(ExpenseRowReaderTest, BudgetSumsFollowTheWholeReadWithAndWithoutTheirCheckIndex) {
    const QDate day(2025, 3, 10);
    EXPECT_TRUE(database->indexExists(QStringLiteral("idx_expenses_budget_loop_rows")));
    database->transaction([&] {
        // Spreads 200 rows over five days, of which the oldest falls outside the window that
        // starts three days back. Each amount ends in .5, so rounding the sum instead of each
        // amount would give another result, and every third row is "cafe".
        for (int i = 0; i < 200; ++i)
            insertRow("store", localMs(day.addDays(-(i % 5)), QTime(9, i % 60)),
                      {{"amount", 100.5 + i}, {"categoryId", i % 3 ? "food" : "cafe"}});
    });
    // Integer affinity turns the text "1" into the integer 1, so that row is left out along with
    // the plain 1. The other six values are not the integer 1 and their rows count, 7 each.
    const QVariant flags[] = {0, 1, 2, -1, "1", "yes", 1.5, QByteArray("\x01")};
    for (const QVariant& flag : flags) insertRow("store", localMs(day, QTime(10, 0)), {{"amount", 7.0}, {"is_excluded_from_budget", flag}});
    const QDateTime from(day.addDays(-3), QTime(8, 0));
    const QDateTime at(day, QTime(12, 0));
    const std::optional<QStringList> filters[] = {std::nullopt, QStringList{"food"}, QStringList{"cafe", "food"}};
    // Builds a new repository on each call, so that nothing an earlier one may hold is carried
    // across the dropped index or the changed rows.
    const auto expectWholeReadAnswers = [&](const char* what) {
        SCOPED_TRACE(what);
        ExpenseRepositoryImpl repository;
        for (const std::optional<QStringList>& filter : filters) {
            const Result<BudgetSpendingTotals> sql = repository.sumBudgetSpendingSplit(from, at, at, filter);
            ASSERT_TRUE(sql.isSuccess());
            EXPECT_EQ(sql.value(), repository.ExpenseRepository::sumBudgetSpendingSplit(from, at, at, filter).value());
        }
    };
    // The indexed pass has to come first, because the index is dropped for the second one and not
    // created again.
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "with the index" : "without it");
        if (!indexed) database->exec(QStringLiteral("DROP INDEX idx_expenses_budget_loop_rows"));
        expectWholeReadAnswers("healthy rows");
        // Rows only the loop judges, one at a time, among the others.
        const std::pair<const char*, QVariant> loopRows[] = {
            {"amount", 1e17}, {"amount", -5e15}, {"categoryId", QByteArray("food")}};
        for (const auto& [column, value] : loopRows) {
            const qint64 id = insertRow("store", localMs(day.addDays(-1), QTime(11, 0)), {{column, value}});
            expectWholeReadAnswers(column);
            // Removed again so that the next row is the only one that needs the loop, and so that
            // the pass without the index starts from the same healthy rows.
            database->execute("DELETE FROM expenses WHERE id = ?", {id});
        }
    }
}

TEST_F(ExpenseRowReaderTest, AMalformedRowFailsTheBudgetReadsAsItFailsTheWholeRead) {
    const QDate day(2025, 3, 10);
    // A sum has no use for the store text, yet a blob there must fail it, since it fails the whole
    // read. The half millisecond added to the date keeps that row inside the window while making
    // its date no integer.
    const std::pair<const char*, QVariant> cases[] = {
        {"store", QByteArray("\x01")}, {"amount", "a lot"}, {"date", double(localMs(day)) + 0.5}};
    ExpenseRepositoryImpl repository;
    for (const auto& [column, value] : cases) {
        SCOPED_TRACE(column);
        database->execute("DELETE FROM expenses");
        insertRow("store", localMs(day), {{column, value}});
        const QDateTime at(day, QTime(12, 0));
        ASSERT_TRUE(repository.getByDateRange(at, at).isFailure());
        const Result<qint64> sum = repository.sumBudgetSpending(at, at, std::nullopt);
        ASSERT_TRUE(sum.isFailure());
        // The sum reports the text of the date range read rather than one of its own, so a caller
        // sees the same message whichever read was used.
        EXPECT_EQ(sum.message(), "Failed to fetch expenses by date range");
        EXPECT_TRUE(repository.getBudgetSpending(at, at).isFailure());
        EXPECT_TRUE(repository.getPaymentSpending(at, at).isFailure());
    }
}

// The payment-method read against the whole read of the same window: the
// same rows in the same order, and a method only where a text is stored.
TEST_F(ExpenseRowReaderTest, PaymentSpendingReadGivesWhatTheWholeReadGives) {
    ScopedTimeZone zone("America/New_York");
    const QDate first(2025, 3, 8), last(2025, 3, 10);  // a daylight-saving change inside
    // Six of these eight rows are expected back: the deleted one and the one at midnight after the
    // last day drop out. The row excluded from the budget stays, unlike in the budget reads.
    const std::pair<qint64, Row> seeded[] = {
        {localMs(first, QTime(0, 0)), {{"amount", 1.5}, {"payment_method_id", "card"}}},
        {localMs(first, QTime(0, 0)), {{"amount", 2.25}, {"payment_method_id", "cash"}, {"categoryId", "cafe"}}},
        {localMs(QDate(2025, 3, 9), QTime(3, 0)), {{"amount", 7}, {"payment_method_id", ""}}},
        {localMs(QDate(2025, 3, 9), QTime(3, 0)), {{"amount", 8}, {"payment_method_id", QByteArray("card")}}},
        {localMs(last, QTime(23, 59, 59, 999)), {{"amount", 10.5}, {"payment_method_id", "card"}, {"is_excluded_from_budget", 1}}},
        {localMs(last, QTime(12, 0)), {{"amount", 400}, {"payment_method_id", "card"}, {"deleted_at", "2025-03-10T12:00:00.000"}}},
        {localMs(last, QTime(12, 0)), {{"amount", 11}}},
        {localMs(last.addDays(1), QTime(0, 0)), {{"amount", 2000}, {"payment_method_id", "card"}}},
    };
    for (const auto& [date, extra] : seeded) insertRow("store", date, extra);
    ExpenseRepositoryImpl repository;
    const QDateTime start(first, QTime(15, 0)), end(last, QTime(1, 0));
    const QList<PaymentSpendingEntry> narrow = repository.getPaymentSpending(start, end).value();
    EXPECT_EQ(narrow, repository.ExpenseRepository::getPaymentSpending(start, end).value());
    ASSERT_EQ(narrow.size(), 6);
    // Newest first, and by descending id on equal dates: 10.5, 11, 8, 7, 2.25, 1.5. The first and
    // last entries also show that amounts come back unrounded, and the third field carries the
    // exclusion flag instead of filtering on it.
    EXPECT_EQ(narrow.first(), (PaymentSpendingEntry{10.5, "food", true, QString("card")}));
    EXPECT_EQ(narrow.at(1), (PaymentSpendingEntry{11, "food", false, std::nullopt}));
    EXPECT_EQ(narrow.last(), (PaymentSpendingEntry{1.5, "food", false, QString("card")}));
}

}  // namespace
}  // namespace quillet::test
