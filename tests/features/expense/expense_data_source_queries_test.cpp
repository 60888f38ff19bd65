/*
 * Checks what the expense reads return: which rows they let in, in what order, and how they round
 * and group amounts. Rows go straight into the database through insertRow, and the data source,
 * built here without a push target, is then asked for them. Tests that depend on local days set a
 * time zone before they turn wall-clock times into milliseconds. Most rows that must stay out are
 * placed where a missing filter would change the answer.
 */
#include "expense_store_test_env.h"

#include "core/time/calendar.h"
#include "features/expense/data/expense_data_source.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

class ExpenseQueriesTest : public ExpenseStoreTest {
protected:
    // Keeps the order of the list, so a comparison of store names checks the sorting as well as
    // the selection.
    QStringList storesOf(const QList<Expense>& expenses) {
        QStringList stores;
        for (const Expense& expense : expenses) stores << expense.store;
        return stores;
    }
    ExpenseDataSource source;
};

TEST_F(ExpenseQueriesTest, DateRangeCoversWholeLocalDaysAlsoAcrossDaylightSaving) {
    struct Case {
        const char* zone;
        QDateTime start, end;
        QList<QDateTime> inside, outside;
    };
    // The start is at 15:00 and the end at 09:00 on purpose: only their dates may count. A read
    // that used the times would lose the row at 00:00 on the 10th and the one at 23:59:59.999 on
    // the 12th.
    const QDateTime rangeStart(QDate(2025, 3, 10), QTime(15, 0));
    const QDateTime rangeEnd(QDate(2025, 3, 12), QTime(9, 0));
    // The two New York days show why a day cannot be taken as 24 hours. Midnight of 9 March plus
    // 24 hours is 01:00 on the 10th, which would let in the row at 00:00 on the 10th. Midnight of
    // 2 November plus 24 hours is 23:00 on the same day, which would lose the row at 23:30.
    const Case cases[] = {
        {"Asia/Seoul", rangeStart, rangeEnd,
         {QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59, 999))},
         {QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59, 999)), QDateTime(QDate(2025, 3, 13), QTime(0, 0))}},
        {"America/New_York", rangeStart, rangeEnd,
         {QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59, 999))},
         {QDateTime(QDate(2025, 3, 9), QTime(23, 59, 59, 999)), QDateTime(QDate(2025, 3, 13), QTime(0, 0))}},
        // A 23-hour day: its last hour belongs to it, not to the next day.
        {"America/New_York", QDateTime(QDate(2025, 3, 9), QTime(8, 0)), QDateTime(QDate(2025, 3, 9), QTime(8, 0)),
         {QDateTime(QDate(2025, 3, 9), QTime(0, 0)), QDateTime(QDate(2025, 3, 9), QTime(23, 30))},
         {QDateTime(QDate(2025, 3, 10), QTime(0, 0)), QDateTime(QDate(2025, 3, 8), QTime(23, 59))}},
        // A 25-hour day: its last hour is inside it.
        {"America/New_York", QDateTime(QDate(2025, 11, 2), QTime(8, 0)), QDateTime(QDate(2025, 11, 2), QTime(8, 0)),
         {QDateTime(QDate(2025, 11, 2), QTime(0, 0)), QDateTime(QDate(2025, 11, 2), QTime(23, 30))},
         {QDateTime(QDate(2025, 11, 3), QTime(0, 0))}},
        // An end day before the start day gives nothing.
        {"Asia/Seoul", rangeEnd, rangeStart, {}, {QDateTime(QDate(2025, 3, 11), QTime(12, 0))}},
    };
    for (const Case& c : cases) {
        // Must come before the conversions to milliseconds below, since the same wall-clock time
        // is a different instant in each zone.
        ScopedTimeZone zone(c.zone);
        database->execute("DELETE FROM expenses");
        for (const QDateTime& at : c.inside) insertRow("in " + at.toString(Qt::ISODateWithMs), at.toMSecsSinceEpoch());
        for (const QDateTime& at : c.outside) insertRow("out " + at.toString(Qt::ISODateWithMs), at.toMSecsSinceEpoch());
        QStringList expected;
        // The inside times are written oldest first and the reads answer newest first, so the
        // expected names are built from the back. A row named "out" is never expected and shows up
        // by name in a failure.
        for (auto at = c.inside.rbegin(); at != c.inside.rend(); ++at) expected << "in " + at->toString(Qt::ISODateWithMs);
        EXPECT_EQ(storesOf(source.getByDateRange(c.start, c.end)), expected) << c.zone << " " << c.start.toString().toStdString();
        // When both ends fall on one date, the single-day read has to agree with the range read,
        // also on the 23-hour and 25-hour days.
        if (c.start.date() == c.end.date()) EXPECT_EQ(storesOf(source.getByDate(c.start)), expected) << c.zone;
    }
}

TEST_F(ExpenseQueriesTest, ListsAreLiveNewestFirstWithTheHigherIdFirstOnEqualDates) {
    const qint64 noon = localMs(QDate(2025, 3, 10));
    insertRow("older", noon - 1000);
    insertRow("first at noon", noon);
    // Same date as the row before it but inserted later, so it has the higher id and must come
    // first.
    insertRow("second at noon", noon);
    // The newest row of all: it would lead every list if deleted rows were read.
    insertRow("deleted", noon + 1000, {{"deleted_at", "2025-03-10T13:00:00.000"}});
    insertRow("other category", noon - 500, {{"categoryId", "transport"}});
    const QStringList newestFirst{"second at noon", "first at noon", "other category", "older"};
    EXPECT_EQ(storesOf(source.getAll()), newestFirst);
    // Both ends are the same instant, yet the rows 500 and 1000 ms before it are found, because
    // the range is widened to the whole day.
    EXPECT_EQ(storesOf(source.getByDateRange(QDateTime::fromMSecsSinceEpoch(noon), QDateTime::fromMSecsSinceEpoch(noon))),
              newestFirst);
    EXPECT_EQ(storesOf(source.getByCategoryId("food")), (QStringList{"second at noon", "first at noon", "older"}));

    // The day read keeps that order: a day's truncated running sum depends on it.
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(noon);
    // The expected entries come from the range read itself, so the two reads are held to the same
    // rows in the same order, whatever that order is.
    QList<DaySpendingEntry> expected;
    for (const Expense& expense : source.getByDateRange(day, day))
        expected.append({expense.date, expense.amount, expense.categoryId, expense.isExcludedFromBudget});
    EXPECT_EQ(source.getDaySpending(day, day), expected);
}

TEST_F(ExpenseQueriesTest, GetByIdAnswersOnlyLiveRows) {
    const qint64 live = insertRow("live", localMs(QDate(2025, 3, 10)), {{"is_fixed_expense", 1}, {"fixed_expense_id", "fx-1"}});
    const qint64 gone = insertRow("gone", localMs(QDate(2025, 3, 10)), {{"deleted_at", "2025-03-10T13:00:00.000"}});
    const std::optional<Expense> found = source.getById(live);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->store, "live");
    EXPECT_TRUE(found->isFixedExpense);
    EXPECT_EQ(found->fixedExpenseId, "fx-1");
    EXPECT_FALSE(source.getById(gone));
    // An id that no row has gives an empty answer, the same as a deleted row does.
    EXPECT_FALSE(source.getById(live + 100));
}

TEST_F(ExpenseQueriesTest, DateRangeLeavesOutDeletedAndOnRequestBudgetExcludedExpenses) {
    // With no rows there is no range at all, rather than one with made-up ends.
    EXPECT_FALSE(source.getExpenseDateRange());
    const qint64 early = localMs(QDate(2024, 1, 5)), late = localMs(QDate(2025, 6, 1));
    insertRow("excluded early", early, {{"is_excluded_from_budget", 1}});
    insertRow("excluded late", late, {{"is_excluded_from_budget", 1}});
    // Older than every other row, so it would move the early end if deleted rows counted.
    insertRow("deleted", early - 1000, {{"deleted_at", "2025-03-10T13:00:00.000"}});
    // The latest date comes first in ExpenseDateRange and the earliest second. Budget-excluded
    // rows count here, as the argument is left out.
    EXPECT_EQ(source.getExpenseDateRange(), (ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(late), QDateTime::fromMSecsSinceEpoch(early)}));
    // Both live rows are excluded from the budget, so leaving them out empties the range.
    EXPECT_FALSE(source.getExpenseDateRange(true));
    const qint64 middle = localMs(QDate(2024, 7, 1));
    insertRow("counted", middle);
    // A single counted row is both ends of the range.
    EXPECT_EQ(source.getExpenseDateRange(true),
              (ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(middle), QDateTime::fromMSecsSinceEpoch(middle)}));
}

TEST_F(ExpenseQueriesTest, SuggestsStoresByLiteralPrefixMostRecentFirst) {
    const qint64 day = localMs(QDate(2025, 3, 1));
    // The pairs tell a literal prefix from a LIKE pattern: with % or _ as wildcards, "50%" would
    // also find "500 Mart" and "a_b" would also find "axb shop". The backslash needs the same
    // care, as it is a common escape character.
    const char* const stores[] = {"50% Mart", "500 Mart", "a_b shop", "axb shop", "c\\d", "cd", "Starbucks",
                                  "starbucks", "  blank", "   "};
    // Each store is one second newer than the one before it in the array, which is why "500 Mart"
    // is expected ahead of "50% Mart".
    for (int i = 0; i < int(std::size(stores)); ++i) insertRow(stores[i], day + i * 1000);
    insertRow("50% Deleted", day + 99000, {{"deleted_at", "2025-03-10T13:00:00.000"}});
    struct Case {
        QString typed;
        QStringList expected;
    };
    // The typed text is trimmed and case is ignored, but two spellings of a store stay two
    // suggestions. Stored names are not trimmed, so "blank" does not find "  blank". Typed text
    // that is empty or only spaces suggests nothing instead of everything.
    const Case cases[] = {
        {"50%", {"50% Mart"}},
        {"50", {"500 Mart", "50% Mart"}},
        {"a_b", {"a_b shop"}},
        {"c\\", {"c\\d"}},
        {" star ", {"starbucks", "Starbucks"}},
        {"blank", {}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(source.suggestStores(c.typed), c.expected) << c.typed.toStdString();

    for (int i = 0; i < 7; ++i) insertRow(QString("Shop %1").arg(i), day + 200000 + i * 1000);
    // Seven stores match but five come back, so the oldest two, "Shop 1" and "Shop 0", fall off
    // the end.
    EXPECT_EQ(source.suggestStores("shop"), (QStringList{"Shop 6", "Shop 5", "Shop 4", "Shop 3", "Shop 2"}));
    // The older "Shop 0" row stays, so a store is ranked by its latest use and not by its first.
    insertRow("Shop 0", day + 900000);  // used again: moves ahead
    EXPECT_EQ(source.suggestStores("shop").first(), "Shop 0");
}

TEST_F(ExpenseQueriesTest, SumsPerBucketRoundEachTotalAndCountASharedMillisecondOnce) {
    EXPECT_TRUE(source.getCategorySumsByBuckets({}).isEmpty());
    // The two buckets share the instant called boundary, and both ends of a bucket are inclusive,
    // so a row at that instant fits both.
    const QDateTime first(QDate(2025, 3, 1), QTime(0, 0)), boundary(QDate(2025, 3, 8), QTime(0, 0)),
        last(QDate(2025, 3, 15), QTime(0, 0));
    auto at = [](const QDateTime& moment) { return moment.toMSecsSinceEpoch(); };
    insertRow("a", at(first.addDays(1)), {{"amount", 1.4}});
    insertRow("b", at(first.addDays(2)), {{"amount", 2.3}});
    insertRow("c", at(first.addDays(3)), {{"amount", 2.5}, {"categoryId", "cafe"}});
    // Has a category of its own, so being counted twice would show as a second "edge" entry for
    // bucket 1.
    insertRow("at the boundary", at(boundary), {{"amount", 10.0}, {"categoryId", "edge"}});
    insertRow("excluded", at(first.addDays(4)), {{"amount", 7.0}, {"is_excluded_from_budget", 1}});
    insertRow("deleted", at(first.addDays(4)), {{"amount", 7.0}, {"deleted_at", "2025-03-10T13:00:00.000"}});
    insertRow("after", at(last.addDays(1)), {{"amount", 7.0}});
    insertRow("second week", at(boundary.addDays(1)), {{"amount", 3.0}});

    QList<CategoryBucketSum> sums = source.getCategorySumsByBuckets({{first, boundary}, {boundary, last}});
    // The order of the answer is not part of this check, so it is sorted by bucket and then
    // category before the comparison.
    std::sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) {
        return std::tie(a.bucketIndex, a.categoryId) < std::tie(b.bucketIndex, b.categoryId);
    });
    // The total is rounded, not each amount: food in the first bucket is 1.4 + 2.3 = 3.7, so 4,
    // where rounding first would give 1 + 2 = 3. The 2.5 of cafe rounds up to 3.
    const QList<CategoryBucketSum> expected{{3, 0, "cafe"}, {10, 0, "edge"}, {4, 0, "food"}, {3, 1, "food"}};
    EXPECT_EQ(sums, expected);
}

// The sums walk the category index; without it one scan groups every row.
// Both answers are compared to the digit, in two zones, with amounts whose
// double sum depends on the order they are added in.
TEST_F(ExpenseQueriesTest, SumsPerBucketAreTheSameWithAndWithoutTheCategoryIndex) {
    struct Case {
        const char* what;
        QList<std::pair<QDateTime, QDateTime>> buckets;
    };
    const auto month = [](int year, int number) {
        const QDate first(year, number, 1);
        return std::pair{calendar::startOfDay(first), calendar::endOfDay(calendar::lastDayOfMonth(first))};
    };
    const QDateTime boundary(QDate(2025, 3, 9), QTime(12, 0));
    // Without this check a renamed or missing index would make both halves run the same way, and
    // the comparison would prove nothing.
    ASSERT_TRUE(database->indexExists("idx_expenses_counted_category_date"));
    for (const char* zone : {"Asia/Seoul", "America/New_York"}) {
        ScopedTimeZone scoped(zone);
        database->execute("DELETE FROM expenses");
        const auto at = [](QDate date, QTime time) { return QDateTime(date, time).toMSecsSinceEpoch(); };
        // Added in date and id order, 1e16 swallows each 1 and March's food is
        // 0; the ones first would make it 2.
        insertRow("ones first by id", at(QDate(2025, 3, 9), QTime(1, 30)), {{"amount", 1.0}});
        insertRow("", at(QDate(2025, 3, 9), QTime(1, 30)), {{"amount", 1.0}});
        insertRow("large", at(QDate(2025, 3, 2), QTime(9, 0)), {{"amount", 1e16}});
        insertRow("large back", at(QDate(2025, 3, 30), QTime(23, 59)), {{"amount", -1e16}});
        insertRow("day after the spring change", at(QDate(2025, 3, 10), QTime(0, 0)), {{"amount", 2.5}, {"categoryId", "cafe"}});
        // Exactly at the instant two buckets of a later case share. In the months case it is plain
        // March, and 10.4 rounds to 10.
        insertRow("boundary", boundary.toMSecsSinceEpoch(), {{"amount", 10.4}, {"categoryId", "edge"}});
        insertRow("empty category", at(QDate(2025, 4, 1), QTime(0, 0)), {{"amount", 3.5}, {"categoryId", ""}});
        // 01:30 happens twice on this day in New York; either reading lies in November.
        insertRow("autumn change", at(QDate(2025, 11, 2), QTime(1, 30)), {{"amount", 7.0}, {"categoryId", "cafe"}});
        // The last millisecond of October, which must not slip into November.
        insertRow("last of October", at(QDate(2025, 10, 31), QTime(23, 59, 59, 999)), {{"amount", 4.0}});
        insertRow("excluded", at(QDate(2025, 3, 12), QTime(9, 0)), {{"amount", 70.0}, {"is_excluded_from_budget", 1}});
        // The index holds only rows whose flag IS 0, so a scan that merely tested for "not 1"
        // would add these 80 and differ from it.
        insertRow("flag neither 0 nor 1", at(QDate(2025, 3, 12), QTime(9, 0)), {{"amount", 80.0}, {"is_excluded_from_budget", 2}});
        insertRow("deleted", at(QDate(2025, 3, 12), QTime(9, 0)), {{"amount", 90.0}, {"deleted_at", "2025-03-13T00:00:00.000"}});
        insertRow("other year", at(QDate(2024, 3, 12), QTime(9, 0)), {{"amount", 5.0}, {"categoryId", "gift"}});

        // Built inside the zone loop, since the start and end of a month are local times. Bucket
        // numbers start at 0, so March is 2 and November is 10.
        QList<std::pair<QDateTime, QDateTime>> months;
        for (int number = 1; number <= 12; ++number) months.append(month(2025, number));
        const Case cases[] = {
            {"the months of a year", months},
            {"a shared millisecond counts in the first", {{month(2025, 3).first, boundary}, {boundary, month(2025, 3).second}}},
            {"a bucket inside the one before and an empty one",
             {month(2025, 3), {boundary, boundary.addDays(2)}, {month(2025, 4).second, month(2025, 4).first}, month(2025, 4)}},
            {"out of order", {month(2025, 11), month(2025, 3)}},
            {"nothing spent", {month(2023, 1)}},
        };
        // One answer per case, kept under the case's position so the pass without the index can
        // look it up.
        QList<QList<CategoryBucketSum>> withIndex;
        for (const Case& c : cases) {
            QList<ExpenseDateBucket> buckets;
            for (const auto& [start, end] : c.buckets) buckets.append({start, end});
            withIndex.append(source.getCategorySumsByBuckets(buckets));
        }
        // Compared without sorting, so the order by bucket and then category is checked too.
        // Months without spending have no entry, but March's food stays in with a total of 0
        // because it has rows.
        EXPECT_EQ(withIndex[0], (QList<CategoryBucketSum>{{3, 2, "cafe"}, {10, 2, "edge"}, {0, 2, "food"}, {4, 3, ""}, {4, 9, "food"},
                                                          {7, 10, "cafe"}}))
            << zone;
        // The rows stay as they are, so any difference in the second pass comes from the way they
        // are read.
        database->execute("DROP INDEX idx_expenses_counted_category_date");
        for (size_t i = 0; i < std::size(cases); ++i) {
            QList<ExpenseDateBucket> buckets;
            for (const auto& [start, end] : cases[i].buckets) buckets.append({start, end});
            EXPECT_EQ(source.getCategorySumsByBuckets(buckets), withIndex[i]) << zone << ": " << cases[i].what;
        }
        // The next zone's first pass needs the index again, and the check for it ran only once,
        // before the loop.
        database->execute("CREATE INDEX idx_expenses_counted_category_date ON expenses (categoryId, date, id, amount, deleted_at, "
                          "is_excluded_from_budget) WHERE deleted_at IS NULL AND is_excluded_from_budget IS 0");
    }
}

}  // namespace
}  // namespace quillet::test
