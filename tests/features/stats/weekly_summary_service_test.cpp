/*
 * Tests the weekly summary from stored rows up to the finished entity: expenses are written to the
 * ledger, read back through the real repository and the personal source, and summed by the
 * service. A table covers totals, change, days and top categories, and further tests cover the day
 * list, the percentage text and weeks that cross a clock change. Every test runs once per zone.
 * The category cache is filled before each test and reset after it, because the summaries take
 * their names from it.
 */
#include "stats_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/stats/data/personal_ledger_stats_source.h"
#include "features/stats/domain/weekly_summary_service.h"
#include "services/category_service.h"
#include "support/qt_printers.h"

#include <qcoro/qcorotask.h>

#include <array>
#include <vector>

namespace quillet::test {
namespace {

// The defaults describe an ordinary counted food expense, so a case spells out only what matters
// to it.
struct WeeklyExpense {
    double amount;
    QDateTime when;
    const char* category = "food";
    bool excluded = false;
};

struct WeeklyCategory {
    const char* id;
    qint64 amount;
    double percentage;
};

class WeeklySummaryServiceTest : public StatsLedgerTest {
protected:
    void SetUp() override {
        StatsLedgerTest::SetUp();
        // Replaced after the base set-up and reset before the base tear-down, so the two nest. The
        // entry "other" also supplies the name expected for an unknown id.
        CategoryService::replaceCache({Category{.id = "food", .name = "식비", .emoji = "restaurant"},
                                       Category{.id = "cafe", .name = "카페", .emoji = "local_cafe"},
                                       Category{.id = "taxi", .name = "교통", .emoji = "directions_car"},
                                       Category{.id = "gift", .name = "선물", .emoji = "redeem"},
                                       Category{.id = "other", .name = "기타", .emoji = "more_horiz"}});
    }
    void TearDown() override {
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }

    // Clears the table first, so cases that share one test do not add up. The rows of the last
    // call stay in place for the checks that follow.
    void write(const std::vector<WeeklyExpense>& expenses) {
        db->execute(QStringLiteral("DELETE FROM expenses"));
        for (const WeeklyExpense& e : expenses) addExpense(e.amount, e.when, e.excluded, QString::fromLatin1(e.category));
    }

    // Built together with the fixture, so before SetUp has run; nothing is read through it until a
    // test body asks.
    WeeklySummaryService service{std::make_shared<PersonalLedgerStatsSource>(std::make_shared<ExpenseRepositoryImpl>())};
};

// The week of the clock's Wednesday 16 April 2025 runs from Monday the 14th.
TEST_P(WeeklySummaryServiceTest, SummarisesTheWeekAgainstTheOneBefore) {
    // The total and the day amounts are listed apart because they are rounded differently and need
    // not add up. Index 0 of both arrays is Monday.
    struct Case {
        const char* what;
        std::vector<WeeklyExpense> expenses;
        qint64 total;
        double change;
        const char* changeText;
        std::array<qint64, 7> dayAmounts;
        std::array<int, 7> dayCounts;
        std::vector<WeeklyCategory> top;
    };
    // After a week of 0 the change is 100 for any spending and 0 for none; otherwise it is the
    // difference over the old total, (7500 - 10000) / 10000 = -25%. An expense in the last
    // millisecond of Sunday still counts, one at Monday 00:00 does not. The single 1999.9 gives a
    // total of 2000 but a day and category of 1999, hence a share of 1999 / 2000 = 99.95%.
    const Case cases[] = {
        {"an empty week after an empty one", {}, 0, 0.0, "+0.0%", {}, {}, {}},
        {"5,000 after nothing",
         {{5000, at(2025, 4, 15, 12)}},
         5000, 100.0, "+100.0%", {0, 5000, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0},
         {{"food", 5000, 100.0}}},
        {"7,500 after 10,000",
         {{10000, at(2025, 4, 9, 12)}, {7500, at(2025, 4, 20, 23, 59, 59, 999)}, {900, at(2025, 4, 21, 0, 0)}},
         7500, -25.0, "-25.0%", {0, 0, 0, 0, 0, 0, 7500}, {0, 0, 0, 0, 0, 0, 1},
         {{"food", 7500, 100.0}}},
        {"a budget-excluded expense counts nowhere",
         {{3000, at(2025, 4, 16, 9)}, {8000, at(2025, 4, 16, 10), "cafe", true}},
         3000, 100.0, "+100.0%", {0, 0, 3000, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0},
         {{"food", 3000, 100.0}}},
        {"the total rounds each amount, days and categories truncate it",
         {{1999.9, at(2025, 4, 14, 8)}},
         2000, 100.0, "+100.0%", {1999, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0},
         {{"food", 1999, 99.95}}},
        {"three of four categories, as shares of the whole week",
         {{1000, at(2025, 4, 14, 8), "gift"}, {4000, at(2025, 4, 15, 8), "food"}, {3000, at(2025, 4, 15, 9), "cafe"},
          {1000, at(2025, 4, 17, 8), "taxi"}, {1000, at(2025, 4, 17, 9), "nowhere"}},
         10000, 100.0, "+100.0%", {1000, 7000, 0, 2000, 0, 0, 0}, {1, 2, 0, 2, 0, 0, 0},
         // Equal sums keep the order in which they were first met; the store
         // lists the newest first.
         {{"food", 4000, 40.0}, {"cafe", 3000, 30.0}, {"nowhere", 1000, 10.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.expenses);
        const Result<WeeklySummaryEntity> got = awaitTask(service.getWeeklySummary(at(2025, 4, 14)));
        ASSERT_TRUE(got.isSuccess()) << got.message().toStdString();
        const WeeklySummaryEntity& summary = got.value();
        EXPECT_EQ(summary.weekStart, at(2025, 4, 14));
        // The reported end has whole seconds, although the 7,500 at 23:59:59.999 belongs to the
        // week as well.
        EXPECT_EQ(summary.weekEnd, at(2025, 4, 20, 23, 59, 59));
        EXPECT_EQ(summary.totalAmount, c.total);
        EXPECT_DOUBLE_EQ(summary.changePercentage, c.change);
        EXPECT_EQ(WeeklySummaryService::formatChangePercentage(summary.changePercentage), QString::fromUtf8(c.changeText));
        // All seven days are present even in an empty week, and the loop below indexes them
        // without a further check.
        ASSERT_EQ(summary.dailyData.size(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(summary.dailyData[i].date, at(2025, 4, 14 + i)) << i;
            EXPECT_EQ(summary.dailyData[i].amount, c.dayAmounts[size_t(i)]) << i;
            EXPECT_EQ(summary.dailyData[i].expenseCount, c.dayCounts[size_t(i)]) << i;
        }
        // At most three categories are kept. In the last case three of them tie at 1000, and
        // "nowhere" wins the third place because its expense, at 09:00 on the 17th, is the newest
        // and so is met first.
        ASSERT_EQ(summary.topCategories.size(), qsizetype(c.top.size()));
        for (size_t i = 0; i < c.top.size(); ++i) {
            EXPECT_EQ(summary.topCategories[qsizetype(i)].categoryId, QString::fromLatin1(c.top[i].id));
            EXPECT_EQ(summary.topCategories[qsizetype(i)].amount, c.top[i].amount);
            // Shares come from a division, so they are compared with a tolerance instead of
            // exactly.
            EXPECT_NEAR(summary.topCategories[qsizetype(i)].percentage, c.top[i].percentage, 1e-9);
        }
    }
    // The last case's names come from the category cache; an unknown id gets the fallback.
    const Result<WeeklySummaryEntity> last = awaitTask(service.getWeeklySummary(at(2025, 4, 14)));
    // "nowhere" is not in the cache, so it shows the name of the "other" category while keeping
    // its own id.
    EXPECT_EQ(last.value().topCategories[2].categoryName, QStringLiteral("기타"));
    EXPECT_EQ(last.value().topCategories[1].toString(),
              QStringLiteral("CategorySummary(categoryId: cafe, categoryName: 카페, emoji: local_cafe, amount: 3000, percentage: 30.0)"));
    EXPECT_EQ(last.value().dailyData[0].toString(),
              QStringLiteral("DailyExpenseData(date: 2025-04-14 00:00:00.000, amount: 1000, expenseCount: 1)"));
}

// The summary would count only 3000 for this day, but the list has to hold both expenses. The one
// on the 17th shows that the list stops at midnight.
TEST_P(WeeklySummaryServiceTest, TheDaySheetListsBudgetExcludedExpensesToo) {
    write({{3000, at(2025, 4, 16, 9)}, {8000, at(2025, 4, 16, 10), "cafe", true}, {500, at(2025, 4, 17, 9)}});
    const Result<QList<Expense>> day = awaitTask(service.getDailyExpenses(at(2025, 4, 16)));
    ASSERT_TRUE(day.isSuccess());
    ASSERT_EQ(day.value().size(), 2);
    // Accepts either position, so the test does not fix the order of the list.
    EXPECT_TRUE(day.value()[0].isExcludedFromBudget || day.value()[1].isExcludedFromBudget);
}

// Zero takes the plus sign, a negative number brings its own minus, and 33.333 is shortened to
// 33.3.
TEST_P(WeeklySummaryServiceTest, ChangePercentagesAreWrittenWithOneDecimalAndAPlusFromZero) {
    const std::pair<double, const char*> cases[] = {{12.5, "+12.5%"}, {-3.0, "-3.0%"}, {0.0, "+0.0%"}, {-25.0, "-25.0%"},
                                                    {33.333, "+33.3%"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(WeeklySummaryService::formatChangePercentage(value), QString::fromLatin1(text));
}

// Weeks go by calendar date: across the spring and autumn changes of New
// York a step of seven days still lands on a Monday at midnight, where seven
// times 24 hours would land on Sunday 23:00 or Monday 01:00.
TEST_P(WeeklySummaryServiceTest, WeeksAcrossADaylightSavingChangeStayMondayToSunday) {
    struct Case {
        QDateTime from;
        int weeks;
        QDateTime want;
    };
    // In New York the clocks change on Sunday 9 March and Sunday 2 November 2025, so each pair
    // steps over a change, once forward and once back. In a zone without these changes the same
    // dates are plain weeks.
    const Case cases[] = {
        {at(2025, 3, 10), -1, at(2025, 3, 3)}, {at(2025, 3, 3), 1, at(2025, 3, 10)},
        {at(2025, 11, 3), -1, at(2025, 10, 27)}, {at(2025, 10, 27), 1, at(2025, 11, 3)},
    };
    for (const Case& c : cases) {
        const QDateTime stepped = WeeklySummaryService::stepWeeks(c.from, c.weeks);
        EXPECT_EQ(stepped, c.want) << iso(c.from);
        EXPECT_EQ(stepped.time(), QTime(0, 0));
        // A late Sunday belongs to the week that began six days earlier, not to the one about to
        // start.
        EXPECT_EQ(WeeklySummaryService::getWeekStart(at(2025, 3, 9, 23, 30)), at(2025, 3, 3));
    }
    // The Sunday of the change keeps its late expense; the next Monday's
    // first minutes are not in the week.
    write({{100, at(2025, 3, 9, 23, 30)}, {200, at(2025, 3, 10, 0, 30)}, {50, at(2025, 3, 3, 0, 0)}});
    const WeeklySummaryEntity week = awaitTask(service.getWeeklySummary(at(2025, 3, 3))).value();
    EXPECT_EQ(week.weekEnd, at(2025, 3, 9, 23, 59, 59));
    // 50 from the first minute of Monday plus 100 from late Sunday.
    EXPECT_EQ(week.totalAmount, 150);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week.dailyData[i].date, at(2025, 3, 3 + i)) << i;
    EXPECT_EQ(week.dailyData[0].amount, 50);
    EXPECT_EQ(week.dailyData[6].amount, 100);
}

// Runs every test above in each listed zone, so the week rules are checked with and without an
// offset change.
INSTANTIATE_TEST_SUITE_P(Zones, WeeklySummaryServiceTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
