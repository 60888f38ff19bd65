#include "features/expense_search/expense_result_ledger_test_env.h"

#include "features/expense/domain/expense_text_match.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_rows_model.h"
#include "support/await_task.h"
#include "support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace search;

QList<qint64> idsOfBriefs(const QList<ExpenseBrief>& briefs) {
    QList<qint64> ids;
    for (const ExpenseBrief& brief : briefs) ids.append(brief.id.value_or(-1));
    return ids;
}

QDate localDayOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).date(); }

// The paging tests' ledger (equal times, memos in three languages, "%"
// and "_" in a store), with stores found in exactly 1, 99, 100 and 101
// rows spread over its days.
class ExpenseSearchHeadTest : public ExpenseResultLedgerTest {
protected:
    void SetUp() override {
        ExpenseResultLedgerTest::SetUp();
        const std::pair<QString, int> rare[] = {{QStringLiteral("Apple only"), 1}, {QStringLiteral("Banana"), 99},
                                               {QStringLiteral("Cherry"), 100}, {QStringLiteral("Durian"), 101}};
        int k = 0;
        for (const auto& [store, count] : rare) {
            for (int i = 0; i < count; ++i, ++k)
                insertRow(store, localMs(QDate(2026, 1, 1).addDays(k * 7 % 75), QTime(8, k % 4)), {{"amount", 500.0 + k}});
        }
    }
};

// The walk and the whole read give the same first rows, for every needle the
// text index, LIKE or no clause serves, with the list's filters, in both
// directions and for heads of one row, a few rows and a first screen.
TEST_F(ExpenseSearchHeadTest, TheWalkGivesTheFirstWholeDaysOfTheWholeList) {
    struct Case {
        const char* name;
        ExpenseCriteria criteria;
        int matches = -1;  // the rows the needle holds in, where the case is about that count
    };
    const Case cases[] = {
        {"everything", {}},
        {"English through the text index", {.query = "coffee"}},
        {"English in another case", {.query = "COFFEE"}},
        {"Korean memo", {.query = "커피"}},
        {"Japanese store", {.query = "コーヒー"}},
        {"a literal percent", {.query = "%"}},
        {"a literal underscore", {.query = "_"}},
        {"percent and underscore", {.query = "0% juice_"}},
        {"nothing found", {.query = "no such shop"}, 0},
        {"one row", {.query = "apple only"}, 1},
        {"99 rows", {.query = "banana"}, 99},
        {"100 rows", {.query = "cherry"}, 100},
        {"101 rows", {.query = "durian"}, 101},
        {"one category", {.categoryIds = QSet<QString>{"cafe"}}},
        {"no category", {.categoryIds = QSet<QString>{}}},
        {"excluded only, with a needle", {.query = "coffee", .type = ExpenseTypeFilter::excludedFromBudget}},
        {"no payment method", {.paymentMethod = QStringLiteral("__none__")}},
    };
    for (const Case& c : cases) {
        const QString needle = expenseSearchNeedle(c.criteria.query);
        const Result<QList<ExpenseBrief>> read = repository.searchBriefsByDateRange(from, to, needle);
        ASSERT_TRUE(read.isSuccess()) << c.name;
        if (c.matches >= 0) ASSERT_EQ(read.value().size(), c.matches) << c.name;
        ExpenseCriteria kept = c.criteria;
        kept.query.clear();
        for (const bool ascending : {false, true}) {
            kept.ascending = ascending;
            const QList<ExpenseBrief> whole = filterExpenses(read.value(), kept);
            for (const int rows : {1, 5, 100}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 rows").arg(QString::fromUtf8(c.name), ascending ? "ascending" : "descending").arg(rows).toStdString());
                ExpenseBriefWalk walk{.ascending = ascending, .rows = rows, .rowBudget = 1'000'000, .keeps = expenseCriteriaTest(kept)};
                const Result<std::optional<ExpenseBriefHead>> walked = repository.headBriefsByDateRange(from, to, needle, walk);
                ASSERT_TRUE(walked.isSuccess());
                ASSERT_TRUE(walked.value().has_value());
                ExpenseBriefHead head = *walked.value();
                sortExpenses(head.briefs, SortOption::date, ascending);
                ASSERT_LE(head.briefs.size(), whole.size());
                EXPECT_EQ(idsOfBriefs(head.briefs), idsOfBriefs(whole.mid(0, head.briefs.size())));
                if (head.whole) {
                    EXPECT_EQ(head.briefs.size(), whole.size());
                    continue;
                }
                ASSERT_GE(head.briefs.size(), rows);
                // The last day is there to its end, and nothing of a later one.
                EXPECT_EQ(localDayOf(head.briefs.last().date), head.lastDay);
                if (head.briefs.size() == whole.size()) continue;  // cut at a row the filters leave out
                const QDate next = localDayOf(whole.at(head.briefs.size()).date);
                EXPECT_TRUE(ascending ? next > head.lastDay : next < head.lastDay) << next.toString().toStdString() << " " << head.lastDay.toString().toStdString();
            }
        }
    }
}

TEST_F(ExpenseSearchHeadTest, AWalkOverItsBudgetGivesNothingAndAWalkToTheEndIsTheWholeList) {
    ExpenseBriefWalk tight{.rows = 100, .rowBudget = 50};
    const Result<std::optional<ExpenseBriefHead>> overBudget = repository.headBriefsByDateRange(from, to, "apple only", tight);
    ASSERT_TRUE(overBudget.isSuccess());
    EXPECT_FALSE(overBudget.value().has_value());

    // The statement it left is reset: a write goes through at once.
    EXPECT_GT(insertRow(QStringLiteral("After the walk"), localMs(QDate(2026, 6, 1))), 0);

    ExpenseBriefWalk roomy{.rows = 100, .rowBudget = 1'000'000};
    const Result<std::optional<ExpenseBriefHead>> toTheEnd = repository.headBriefsByDateRange(from, to, "apple only", roomy);
    ASSERT_TRUE(toTheEnd.isSuccess());
    ASSERT_TRUE(toTheEnd.value().has_value());
    EXPECT_TRUE(toTheEnd.value()->whole);
    EXPECT_EQ(toTheEnd.value()->briefs.size(), 1);
}

// A needle the text index holds in no more rows than the walk may pass is
// read whole at once (the filters applied); a frequent one, or one the index
// does not serve, is walked.
TEST_F(ExpenseSearchHeadTest, ARareNeedleIsReadWholeAndAFrequentOneWalked) {
    struct Case {
        const char* needle;
        ExpenseCriteria kept;
        bool whole;
    };
    const Case cases[] = {
        {"apple only", {}, true},
        {"banana", {}, true},
        {"cherry", {}, true},
        {"cherry", {.categoryIds = QSet<QString>{"cafe"}}, true},
        {"durian", {}, false},
        {"coffee", {}, false},
        {"ch", {}, false},  // LIKE
        {"", {}, false},
    };
    for (const Case& c : cases) {
        for (const bool ascending : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromUtf8(c.needle), ascending ? "ascending" : "descending").toStdString());
            ExpenseCriteria kept = c.kept;
            kept.ascending = ascending;
            const QList<ExpenseBrief> whole = filterExpenses(repository.searchBriefsByDateRange(from, to, c.needle).value(), kept);
            ExpenseBriefWalk walk{.ascending = ascending, .rows = 5, .rowBudget = 100, .keeps = expenseCriteriaTest(kept)};
            const Result<std::optional<ExpenseBriefHead>> first = repository.firstBriefsByDateRange(from, to, c.needle, walk);
            ASSERT_TRUE(first.isSuccess());
            if (!c.whole) {
                const Result<std::optional<ExpenseBriefHead>> walked = repository.headBriefsByDateRange(from, to, c.needle, walk);
                ASSERT_EQ(first.value().has_value(), walked.value().has_value());
                if (first.value()) EXPECT_EQ(idsOfBriefs(first.value()->briefs), idsOfBriefs(walked.value()->briefs));
                continue;
            }
            ASSERT_TRUE(first.value().has_value());
            EXPECT_TRUE(first.value()->whole);
            ExpenseBriefHead head = *first.value();
            sortExpenses(head.briefs, SortOption::date, ascending);
            EXPECT_EQ(idsOfBriefs(head.briefs), idsOfBriefs(whole));
        }
    }
}

// The text index gives its rows in id order, and the list puts them in date
// order in memory: for rows whose ids do not follow their dates, with runs of
// equal times, the order is the one the whole records' read sorts in SQL,
// through the phrase and through a rare needle's ids alike.
TEST_F(ExpenseSearchHeadTest, ATextIndexReadIsInTheWholeReadsOrder) {
    for (int i = 0; i < 30; ++i) insertRow(QStringLiteral("Elderberry"), localMs(QDate(2026, 3, 1).addDays(-(i / 3)), QTime(9, 0)));
    for (const char* needle : {"apple only", "banana", "durian", "elderberry", "coffee", "커피 메모"}) {
        SCOPED_TRACE(needle);
        const Result<QList<Expense>> records = repository.searchByDateRange(from, to, needle);
        const Result<QList<ExpenseBrief>> briefs = repository.searchBriefsByDateRange(from, to, needle);
        ASSERT_TRUE(records.isSuccess());
        ASSERT_TRUE(briefs.isSuccess());
        ASSERT_FALSE(records.value().isEmpty());
        EXPECT_EQ(idsOfBriefs(briefs.value()), idsOfBriefs(briefsOf(records.value())));
        const Result<std::optional<ExpenseBriefHead>> few =
            repository.firstBriefsByDateRange(from, to, needle, ExpenseBriefWalk{.rows = 5, .rowBudget = 1000});
        ASSERT_TRUE(few.isSuccess() && few.value() && few.value()->whole);
        EXPECT_EQ(idsOfBriefs(few.value()->briefs), idsOfBriefs(briefs.value()));
    }
}

// The first screen of expenses and incomes together: the head's rows and
// the incomes of its days are the first rows, day headers included, of the
// list the whole result makes.
TEST_F(ExpenseSearchHeadTest, TheHeadWithTheIncomesOfItsDaysLeadsTheWholeMergedList) {
    QList<Income> incomes;
    for (int i = 0; i < 120; ++i) {
        Income income;
        income.id = QStringLiteral("income-%1").arg(i);
        income.amount = 5000 + i;
        income.date = localMs(QDate(2026, 1, 1).addDays(i * 2 / 3), QTime(9, i % 4));
        incomes.append(income);
    }
    const QList<ExpenseBrief> read = repository.searchBriefsByDateRange(from, to, {}).value();
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        QList<Income> sorted = incomes;
        sortIncomes(sorted, SortOption::date, ascending);
        ExpenseCriteria criteria{.ascending = ascending};
        const QList<ExpenseBrief> whole = filterExpenses(read, criteria);
        ExpenseBriefWalk walk{.ascending = ascending, .rows = 100};
        ExpenseBriefHead head = *repository.headBriefsByDateRange(from, to, {}, walk).value();
        ASSERT_FALSE(head.whole);
        sortExpenses(head.briefs, SortOption::date, ascending);

        ExpenseSearchResultsModel all;
        all.setResults(whole, sorted, SortOption::date, ascending);
        ExpenseSearchResultsModel first;
        first.setResults(head.briefs, incomesThroughDay(sorted, head.lastDay, ascending), SortOption::date, ascending);
        while (first.canFetchMore({})) first.fetchMore({});
        while (all.canFetchMore({})) all.fetchMore({});
        ASSERT_LT(first.rowCount(), all.rowCount());
        for (int row = 0; row < first.rowCount(); ++row) {
            ASSERT_EQ(int(first.entryAt(row).kind), int(all.entryAt(row).kind)) << row;
            EXPECT_EQ(first.entryAt(row).day, all.entryAt(row).day) << row;
            if (const Income* income = first.incomeAt(row)) EXPECT_EQ(income->id, all.incomeAt(row)->id) << row;
            if (const Expense* expense = first.expenseAt(row)) EXPECT_EQ(expense->id, all.expenseAt(row)->id) << row;
        }
        // The next row starts a day the first screen has no header of.
        EXPECT_EQ(int(all.entryAt(first.rowCount()).kind), int(ExpenseSearchResultsModel::Kind::dayHeader));
    }
}

// A partial list followed by its whole: the rows the view has stay, the
// view is told of the rows that follow, and a list that does not begin
// with them resets the model.
TEST_F(ExpenseSearchHeadTest, TheWholeListContinuesThePartOnScreenWithoutAReset) {
    const QList<ExpenseBrief> whole = repository.searchBriefsByDateRange(from, to, {}).value();
    const auto readRecords = [this](const QList<qint64>& ids) { return repository.getLiveByIds(ids); };
    {
        ExpenseTabRowsModel tab;
        tab.setExpenses(whole.mid(0, 104), readRecords);
        while (tab.canFetchMore({})) tab.fetchMore({});
        ASSERT_EQ(tab.rowCount(), 104);
        QSignalSpy resets(&tab, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&tab, &QAbstractItemModel::rowsInserted);
        tab.continueExpenses(whole, readRecords);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserts.count(), 1);
        EXPECT_EQ(tab.rowCount(), 104 + ExpenseTabRowsModel::kRowsPerFetch);
        while (tab.canFetchMore({})) tab.fetchMore({});
        ASSERT_EQ(tab.rowCount(), whole.size());
        for (int row = 0; row < tab.rowCount(); ++row) ASSERT_EQ(tab.expenseAt(row).id, whole[row].id) << row;

        QList<ExpenseBrief> other = whole;
        other.removeAt(3);
        tab.continueExpenses(other, readRecords);
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(tab.rowCount(), ExpenseTabRowsModel::kRowsPerFetch);
    }
    {
        ExpenseSearchResultsModel search;
        search.setResults(whole.mid(0, 104), {}, SortOption::date, false, readRecords);
        ASSERT_EQ(search.rowCount(), ExpenseSearchResultsModel::kRowsPerFetch);  // the view has not asked for more yet
        QSignalSpy resets(&search, &QAbstractItemModel::modelReset);
        search.continueResults(whole, {}, SortOption::date, false, readRecords);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(search.rowCount(), ExpenseSearchResultsModel::kRowsPerFetch);
        EXPECT_TRUE(search.canFetchMore({}));
        ExpenseSearchResultsModel all;
        all.setResults(whole, {}, SortOption::date, false);
        while (search.canFetchMore({})) search.fetchMore({});
        while (all.canFetchMore({})) all.fetchMore({});
        ASSERT_EQ(search.rowCount(), all.rowCount());
        for (int row = 0; row < all.rowCount(); ++row) {
            ASSERT_EQ(int(search.entryAt(row).kind), int(all.entryAt(row).kind)) << row;
            if (const Expense* expense = all.expenseAt(row)) EXPECT_EQ(search.expenseAt(row)->id, expense->id) << row;
        }
        search.continueResults(whole, {}, SortOption::date, true, readRecords);
        EXPECT_EQ(resets.count(), 1);
    }
}

// The expenses tab over the same ledger: "All" shows its first rows before
// the rest, with no count or total yet, and ends on the list the whole read
// gives; a "select all" tapped meanwhile selects every row of it.
class ExpenseTabHeadTest : public ExpenseTabOverLedgerTest<ExpenseSearchHeadTest> {};

TEST_F(ExpenseTabHeadTest, AllShowsItsFirstDaysThenTheWholeListAndSelectsAllOfIt) {
    ExpenseTabController tab(container);
    tab.start();
    ASSERT_TRUE(processEventsUntil([&] { return tab.searchGeneration() > 0 && !tab.isLoading(); }));
    struct Seen {
        bool partial;
        QList<qint64> ids;
    };
    std::vector<Seen> seen;
    QObject::connect(&tab, &ExpenseTabController::changed, [&] {
        if (!tab.isLoading() || tab.isPartial()) seen.push_back({tab.isPartial(), idsOfBriefs(tab.expenseResults())});
        if (tab.isPartial() && tab.selectedIds().isEmpty()) tab.toggleAll();
    });
    const int generation = tab.searchGeneration();
    tab.choosePeriod(PeriodFilter::all);
    ASSERT_TRUE(processEventsUntil([&] { return tab.searchGeneration() > generation && !tab.isLoading(); }));

    const QList<ExpenseBrief> whole = filterExpenses(repository.searchBriefsByDateRange(from, to, {}).value(), {});
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(seen.front().partial);
    EXPECT_GE(seen.front().ids.size(), ExpenseTabRowsModel::kRowsPerFetch);
    EXPECT_LT(seen.front().ids.size(), whole.size());
    EXPECT_EQ(seen.front().ids, idsOfBriefs(whole).mid(0, seen.front().ids.size()));
    EXPECT_FALSE(seen.back().partial);
    EXPECT_EQ(seen.back().ids, idsOfBriefs(whole));
    EXPECT_EQ(tab.selectedIds().size(), whole.size());
}

}  // namespace
}  // namespace quillet::test
