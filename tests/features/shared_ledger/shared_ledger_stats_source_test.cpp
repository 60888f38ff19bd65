/*
 * Checks the ledger statistics source end to end: its reads go through the repository to the test
 * backend, and the tests compare what comes back with what was put there. The backend's request
 * log shows whether two reads shared one pull or sent two. SetUp builds a new source for each
 * test, so a result kept by one test cannot answer the next. The static mapping and summing
 * functions are also called directly, with rows made by hand and no backend in between.
 */
#include "shared_expense_test_env.h"

#include "features/shared_ledger/data/shared_income_category_repository_impl.h"
#include "features/shared_ledger/data/shared_income_repository_impl.h"
#include "features/shared_ledger/data/shared_ledger_stats_source.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Local time on a day of March 2025, the same zone that startOfDay() and the QDateTime range ends
// use, so the comparisons hold in whatever zone the tests run. The noon default keeps a row well
// away from both ends of its day.
qint64 statsMs(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

class SharedLedgerStatsSourceTest : public SharedExpenseTestBase {
protected:
    // The base SetUp runs first because group, me and the repository factory come from the base
    // fixture. The source knows one category, c-food, so another id has to take the fallback name
    // "Other" passed as the last argument.
    void SetUp() override {
        SharedExpenseTestBase::SetUp();
        SharedCategory food;
        food.id = QStringLiteral("c-food");
        food.groupId = group;
        food.name = QStringLiteral("Food");
        food.emoji = QStringLiteral("restaurant");
        source = std::make_unique<SharedLedgerStatsSource>(
            QList<SharedCategory>{food}, std::shared_ptr<SharedExpenseRepository>(makeRepository(me)), group,
            std::make_shared<SharedIncomeCategoryRepositoryImpl>(ExpenseDatabase::instance(), me),
            std::make_shared<SharedIncomeRepositoryImpl>(ExpenseDatabase::instance(), me), QStringLiteral("Other"));
    }
    // The count covers the whole request log, so tests take it before their reads and compare the
    // difference.
    int expensePulls() { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/") + QString::fromLatin1(kExpenses)); }
    // Takes the row by value, so the flag is set on a copy and the result can go straight to
    // putRemote.
    Json excluded(Json row) {
        row["is_excluded_from_budget"] = 1;
        return row;
    }

    std::unique_ptr<SharedLedgerStatsSource> source;
};

// Reading by date ignores the 15:00 and covers the 9th from its start to 23:59:59.999. The
// explicit range with the same two ends is therefore answered by the first pull, and the count
// stays at one.
TEST_F(SharedLedgerStatsSourceTest, OneDayReadTwoWaysIsOnePullAndAMillisecondMoreIsAnother) {
    putRemote(remoteRow(QStringLiteral("e1"), statsMs(9)));
    const QDateTime day(QDate(2025, 3, 9), QTime(15, 0));
    const int before = expensePulls();

    const Result<QList<Expense>> byDate = await(source->getExpensesByDate(day));
    ASSERT_TRUE(byDate.isSuccess()) << byDate.message().toStdString();
    ASSERT_EQ(byDate.value().size(), 1);
    EXPECT_EQ(byDate.value()[0].cloudId, QStringLiteral("e1"));
    EXPECT_EQ(byDate.value()[0].categoryId, QStringLiteral("c-food"));
    const QDateTime start = day.date().startOfDay();
    ASSERT_TRUE(await(source->getExpensesByDateRange(start, QDateTime(day.date(), QTime(23, 59, 59, 999)))).isSuccess());
    EXPECT_EQ(expensePulls() - before, 1);

    // Ranges are matched by their exact ends, not by containment: this one lies inside the range
    // already read, yet it costs a second pull.
    ASSERT_TRUE(await(source->getExpensesByDateRange(start, QDateTime(day.date(), QTime(23, 59, 59, 998)))).isSuccess());
    EXPECT_EQ(expensePulls() - before, 2);
}

TEST_F(SharedLedgerStatsSourceTest, ConcurrentCallersShareOnePull) {
    putRemote(remoteRow(QStringLiteral("e1"), statsMs(9)));
    const QDateTime start = QDate(2025, 3, 1).startOfDay(), end(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
    const int before = expensePulls();
    // A QCoro task starts running when it is called, so all three reads are under way before the
    // first await. Awaiting each call in turn would test reuse of a finished result instead of
    // sharing a pending one.
    QCoro::Task<Result<QList<Expense>>> a = source->getExpensesByDateRange(start, end);
    QCoro::Task<Result<QList<Expense>>> b = source->getExpensesByDateRange(start, end);
    QCoro::Task<Result<QList<Expense>>> c = source->getExpensesByDateRange(start, end);
    // Tasks can be moved but not copied, so the loop goes over pointers and moves each task out as
    // it is awaited.
    for (QCoro::Task<Result<QList<Expense>>>* task : {&a, &b, &c}) {
        const Result<QList<Expense>> result = await(std::move(*task));
        ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
        EXPECT_EQ(result.value().size(), 1);
    }
    EXPECT_EQ(expensePulls() - before, 1);
}

TEST_F(SharedLedgerStatsSourceTest, AFailedPullFailsItsWaitersAndIsRetriedOnTheNextRead) {
    putRemote(remoteRow(QStringLiteral("e1"), statsMs(9)));
    devbackend::FaultRule refusal;
    refusal.kind = devbackend::FaultKind::serverError;
    refusal.method = "GET";
    refusal.pathPrefix = QStringLiteral("/rest/v1/") + QString::fromLatin1(kExpenses);
    // The fault is used up by one request. If the second caller sent a GET of its own, that one
    // would succeed, so its failure below shows that it waited on the first caller's pull.
    refusal.times = 1;
    backend().faults().inject(refusal);
    const QDateTime start = QDate(2025, 3, 1).startOfDay(), end(QDate(2025, 3, 31), QTime(23, 59, 59, 999));
    const int before = expensePulls();

    QCoro::Task<Result<QList<Expense>>> first = source->getExpensesByDateRange(start, end);
    QCoro::Task<Result<QList<Expense>>> second = source->getExpensesByDateRange(start, end);
    const Result<QList<Expense>> a = await(std::move(first));
    const Result<QList<Expense>> b = await(std::move(second));
    ASSERT_TRUE(a.isFailure());
    EXPECT_TRUE(a.message().startsWith(QStringLiteral("Failed to load shared expenses: "))) << a.message().toStdString();
    ASSERT_TRUE(b.isFailure());
    EXPECT_EQ(b.message(), a.message());
    EXPECT_EQ(expensePulls() - before, 1);

    // A failure is not kept for the range: the same read goes to the backend again, which now
    // answers, making two pulls in all.
    const Result<QList<Expense>> retried = await(source->getExpensesByDateRange(start, end));
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    EXPECT_EQ(retried.value().size(), 1);
    EXPECT_EQ(expensePulls() - before, 2);
}

TEST_F(SharedLedgerStatsSourceTest, BucketSumsTakeTheFirstBucketBothEndsInclusiveAndSkipExcludedRows) {
    putRemote(remoteRow(QStringLiteral("e-at-end"), statsMs(7, 23, 59, 59, 999), QStringLiteral("A"), 100.5));
    putRemote(remoteRow(QStringLiteral("e-overlap"), statsMs(8, 9), QStringLiteral("B"), 200));
    putRemote(remoteRow(QStringLiteral("e-late"), statsMs(12, 9), QStringLiteral("C"), 300));
    putRemote(excluded(remoteRow(QStringLiteral("e-excluded"), statsMs(8, 10), QStringLiteral("X"), 999)));
    putRemote(remoteRow(QStringLiteral("e-outside"), statsMs(20), QStringLiteral("Z"), 5000));

    // Listing keeps the excluded row and carries its flag along; leaving such rows out is the job
    // of the sums further down.
    const Result<QList<Expense>> listed = await(source->getExpensesByDateRange(QDate(2025, 3, 1).startOfDay(),
                                                                               QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59, 999))));
    ASSERT_TRUE(listed.isSuccess()) << listed.message().toStdString();
    const auto excludedRow = std::find_if(listed.value().begin(), listed.value().end(),
                                          [](const Expense& e) { return e.cloudId == QStringLiteral("e-excluded"); });
    ASSERT_NE(excludedRow, listed.value().end()) << "listed with its flag";
    EXPECT_TRUE(excludedRow->isExcludedFromBudget);

    // Bucket 1 overlaps bucket 0 on the 8th; the 7th's last millisecond is bucket 0's end.
    const QList<ExpenseDateBucket> buckets{
        {QDate(2025, 3, 1).startOfDay(), QDateTime(QDate(2025, 3, 8), QTime(23, 59, 59, 999))},
        {QDate(2025, 3, 8).startOfDay(), QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59, 999))},
    };
    // The row of the 8th fits both buckets and goes to the first, so bucket 0 gets 200 + 100.5 =
    // 300.5, which is rounded to 301. Bucket 1 gets just the 300 of the 12th. The excluded 999 and
    // the 5000 of the 20th count nowhere.
    const Result<QList<CategoryBucketSum>> sums = await(source->getCategorySumsByBuckets(buckets));
    ASSERT_TRUE(sums.isSuccess()) << sums.message().toStdString();
    // Rows come newest first, so the 12th's pair is the first to receive an amount.
    const QList<CategoryBucketSum> expected{{300, 1, QStringLiteral("c-food")}, {301, 0, QStringLiteral("c-food")}};
    EXPECT_EQ(sums.value(), expected);

    // The static pass on disjoint buckets (the binary search) keeps the rules.
    QList<Expense> expenses;
    // Week 0 gets 0.5 for "a", rounded to 1. Week 1 gets 2 for "b" and 3 for "a", while the
    // excluded 9 is skipped and the 7 of the 30th is past both weeks. The sums follow the order in
    // which each pair of bucket and category first appears, so "b" comes before the second "a".
    for (const auto& [date, amount, category, isExcluded] :
         std::initializer_list<std::tuple<qint64, double, const char*, bool>>{{statsMs(7, 23, 59, 59, 999), 0.5, "a", false},
                                                                             {statsMs(8), 2, "b", false},
                                                                             {statsMs(8), 9, "b", true},
                                                                             {statsMs(8), 3, "a", false},
                                                                             {statsMs(30), 7, "a", false}}) {
        Expense e;
        e.date = date;
        e.amount = amount;
        e.categoryId = QString::fromLatin1(category);
        e.isExcludedFromBudget = isExcluded;
        expenses.append(e);
    }
    const QList<ExpenseDateBucket> weeks{{QDate(2025, 3, 1).startOfDay(), QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59, 999))},
                                         {QDate(2025, 3, 8).startOfDay(), QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59, 999))}};
    const QList<CategoryBucketSum> disjoint{{1, 0, QStringLiteral("a")}, {2, 1, QStringLiteral("b")}, {3, 1, QStringLiteral("a")}};
    EXPECT_EQ(SharedLedgerStatsSource::sumByBuckets(expenses, weeks), disjoint);
    // No buckets is a valid request and gives an empty list.
    EXPECT_TRUE(await(source->getCategorySumsByBuckets({})).value().isEmpty());
}

// The source was built in SetUp, before this clock, so it has to ask for the time when it is
// called. An empty ledger is a success without a span, not a failure.
TEST_F(SharedLedgerStatsSourceTest, DateRangeRunsFromTheEarliestBackendDateToNow) {
    FakeClock clock(QDateTime(QDate(2025, 4, 2), QTime(9, 0)));
    const Result<std::optional<LedgerDateSpan>> empty = await(source->getExpenseDateRange());
    ASSERT_TRUE(empty.isSuccess()) << empty.message().toStdString();
    EXPECT_FALSE(empty.value().has_value());

    putRemote(remoteRow(QStringLiteral("e1"), statsMs(9)));
    putRemote(remoteRow(QStringLiteral("e2"), statsMs(3)));
    // The earlier empty answer must not be reused once rows exist. The start is the 3rd although
    // that row was written last, and the end is the clock's 2 April, not the latest expense on the
    // 9th.
    const Result<std::optional<LedgerDateSpan>> span = await(source->getExpenseDateRange());
    ASSERT_TRUE(span.isSuccess()) << span.message().toStdString();
    ASSERT_TRUE(span.value().has_value());
    EXPECT_EQ(span.value()->minDate.toMSecsSinceEpoch(), statsMs(3));
    EXPECT_EQ(span.value()->maxDate, clock.now());
}

// An income without a cloud id gets "shared-" plus its local id, here shared-12; as soon as a
// cloud id is set, that one is used instead.
TEST_F(SharedLedgerStatsSourceTest, IncomesWithoutCloudIdAndUnknownCategoriesFallBack) {
    SharedIncome income;
    income.id = 12;
    income.amount = 5000;
    income.sharedIncomeCategoryId = QStringLiteral("ic-1");
    income.source = QStringLiteral("Work");
    EXPECT_EQ(SharedLedgerStatsSource::toIncome(income).id, QStringLiteral("shared-12"));
    income.cloudId = QStringLiteral("inc-cloud");
    const Income mapped = SharedLedgerStatsSource::toIncome(income);
    EXPECT_EQ(mapped.id, QStringLiteral("inc-cloud"));
    EXPECT_EQ(mapped.categoryId, QStringLiteral("ic-1"));
    EXPECT_EQ(mapped.source, QStringLiteral("Work"));

    EXPECT_EQ(source->categoryName(QStringLiteral("c-food")), QStringLiteral("Food"));
    EXPECT_EQ(source->categoryEmoji(QStringLiteral("c-food")), QStringLiteral("restaurant"));
    // An id missing from the category list gets the name given to the constructor and a fixed icon
    // name, so rows of a deleted category can still be shown.
    EXPECT_EQ(source->categoryName(QStringLiteral("c-deleted")), QStringLiteral("Other"));
    EXPECT_EQ(source->categoryEmoji(QStringLiteral("c-deleted")), QStringLiteral("more_horiz"));
    EXPECT_EQ(source->ledger(), LedgerRef::shared(group));
}

}  // namespace
}  // namespace quillet::test
