/*
 * Checks the in-memory side of expense search with fixed dates and small hand-made lists, without
 * a database. A period becomes a start and end, criteria pick the rows, sorting and merging with
 * incomes order them, and grouping cuts the merged rows into days. The totals and the label texts
 * are checked on their own. Times are local, and the label checks depend on the app language set
 * around them.
 */
#include "features/expense_search/domain/expense_search_engine.h"
#include "features/expense_search/domain/expense_search_labels.h"
#include "support/qt_printers.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace search;

// Sets just the fields most checks need; flags, category and payment method keep their defaults
// until a test changes them.
ExpenseBrief expense(const QString& store, double amount, QDateTime when, std::optional<QString> memo = {}) {
    ExpenseBrief e;
    e.store = store;
    e.amount = amount;
    e.date = when.toMSecsSinceEpoch();
    e.memo = memo;
    return e;
}

// Keeps the list's order, so one comparison checks both which rows came back and how they are
// sorted. Rows within a test need different store names to be told apart.
QStringList stores(const QList<ExpenseBrief>& list) {
    QStringList names;
    for (const ExpenseBrief& e : list) names << e.store;
    return names;
}

// A leap year, so the month before ends on 29 February. Midday leaves room to move a row by
// seconds without changing its day.
const QDateTime kNoon(QDate(2024, 3, 15), QTime(12, 0));

TEST(ExpenseSearchEngineTest, PeriodBounds) {
    struct Case {
        PeriodFilter period;
        QDateTime now;
        QDate start;
        QDateTime end;
    };
    // The three-month period starts on the first day of the month three before the current one: 15
    // March goes back to 1 December, 20 February to 1 November. Both cross into the previous year,
    // as does last month seen from January. A custom period with no dates gives the same range as
    // this month.
    const Case cases[] = {
        {PeriodFilter::thisMonth, kNoon, {2024, 3, 1}, QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59))},
        {PeriodFilter::lastMonth, kNoon, {2024, 2, 1}, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {PeriodFilter::last3Months, kNoon, {2023, 12, 1}, QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59))},
        {PeriodFilter::lastMonth, QDateTime(QDate(2024, 1, 20), QTime(9, 0)), {2023, 12, 1},
         QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {PeriodFilter::last3Months, QDateTime(QDate(2024, 2, 20), QTime(9, 0)), {2023, 11, 1},
         QDateTime(QDate(2024, 2, 20), QTime(23, 59, 59))},
        {PeriodFilter::all, kNoon, {2000, 1, 1}, QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))},
        {PeriodFilter::custom, kNoon, {2024, 3, 1}, QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59))},
    };
    for (const Case& c : cases) {
        const PeriodRange range = resolvePeriodRange(c.period, c.now, std::nullopt, std::nullopt, std::nullopt);
        // startOfDay gives the day's first valid moment, which is not 00:00 in zones where a clock
        // change skips midnight.
        EXPECT_EQ(range.start, c.start.startOfDay()) << memberName(c.period).toStdString();
        EXPECT_EQ(range.end, c.end) << memberName(c.period).toStdString();
    }
    // With a known earliest time, "all" starts there instead of in 2000. A null QTime beside a
    // valid date means midnight.
    const QDateTime earliest(QDate(2021, 5, 4), QTime());
    EXPECT_EQ(resolvePeriodRange(PeriodFilter::all, kNoon, earliest, {}, {}).start, earliest);
}

TEST(ExpenseSearchEngineTest, FiltersKeepWhatTheCriteriaAsk) {
    ExpenseBrief card = expense("coffee bean", 10, kNoon);
    card.paymentMethodId = "card";
    card.categoryId = "cafe";
    ExpenseBrief memo = expense("Mart", 20, kNoon, QStringLiteral("COFFEE and milk"));
    memo.isInstallment = true;
    ExpenseBrief plain = expense("Bus", 30, kNoon);
    plain.isExcludedFromBudget = true;
    // An empty id and an unset one both count as no payment method: this row has the first, the
    // Mart row the second, and the "__none__" case expects both.
    plain.paymentMethodId = "";
    const QList<ExpenseBrief> all{card, memo, plain};

    struct Case {
        const char* name;
        ExpenseCriteria criteria;
        QStringList want;
    };
    const Case cases[] = {
        {"query in store or memo, any case", {.query = "  Coffee "}, {"Mart", "coffee bean"}},
        {"category", {.categoryIds = QSet<QString>{"cafe"}}, {"coffee bean"}},
        {"instalments", {.type = ExpenseTypeFilter::installment}, {"Mart"}},
        {"excluded", {.type = ExpenseTypeFilter::excludedFromBudget}, {"Bus"}},
        {"no payment method", {.paymentMethod = QStringLiteral("__none__")}, {"Bus", "Mart"}},
        {"one payment method", {.paymentMethod = QStringLiteral("card")}, {"coffee bean"}},
    };
    for (const Case& c : cases) {
        QStringList got = stores(filterExpenses(all, c.criteria));
        // Both sides are sorted because this test is about which rows are kept, not their order.
        got.sort();
        QStringList want = c.want;
        want.sort();
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(ExpenseSearchEngineTest, SortsAndMergedRows) {
    // Each sort works in place on the order the last one left. By time, "a" is a day earlier and
    // "b" a minute before "B".
    QList<ExpenseBrief> expenses{expense("b", 300, kNoon.addSecs(-60)), expense("B", 100, kNoon), expense("a", 200, kNoon.addDays(-1))};
    sortExpenses(expenses, SortOption::store, true);
    EXPECT_EQ(stores(expenses), (QStringList{"B", "a", "b"}));  // code-unit order
    sortExpenses(expenses, SortOption::amount, false);
    EXPECT_EQ(stores(expenses), (QStringList{"b", "a", "B"}));
    sortExpenses(expenses, SortOption::date, false);
    EXPECT_EQ(stores(expenses), (QStringList{"B", "b", "a"}));

    Income income;
    income.id = "i";
    income.amount = 150;
    income.date = kNoon.addSecs(-30).toMSecsSinceEpoch();
    // Merged rows point at the incomes in this list, as the address comparisons below show, so it
    // must outlive them and stay unchanged.
    const QList<Income> incomes{income};
    const auto byAmount = mergedRows(expenses, incomes, SortOption::amount, false);
    ASSERT_EQ(byAmount.size(), 4u);
    EXPECT_EQ(byAmount[2].income, &incomes[0]);  // 300, 200, 150, 100

    // The direction goes to both the merge and the grouping. Newest first, 15 March holds
    // 12:00:00, 11:59:30 and 11:59:00, and the remaining expense makes the second group.
    const auto groups = groupByDay(mergedRows(expenses, incomes, SortOption::date, false), false);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].day, kNoon.date());
    ASSERT_EQ(groups[0].rows.size(), 3u);  // the income stands between the two expenses by time
    EXPECT_EQ(groups[0].rows[1].income, &incomes[0]);
    EXPECT_EQ(groupByDay(mergedRows(expenses, incomes, SortOption::date, true), true)[0].day, kNoon.date().addDays(-1));
}

TEST(ExpenseSearchEngineTest, SummaryRoundsEachAmountAndCountsExcludedApart) {
    ExpenseBrief excluded = expense("x", 7, kNoon);
    excluded.isExcludedFromBudget = true;
    // Rounding comes before adding: 1.5 and 2.5 become 2 and 3, so the total is 5, where rounding
    // the sum would give 4. The excluded 7 stays out of the total but is in the count of 3.
    const QList<ExpenseBrief> expenses{expense("a", 1.5, kNoon), expense("b", 2.5, kNoon), excluded};
    Income income;
    income.amount = 0.5;
    const SearchSummary normal = summarize(expenses, {income}, ExpenseTypeFilter::all);
    EXPECT_EQ(normal.expenseTotal, 5);
    EXPECT_EQ(normal.incomeTotal, 1);
    EXPECT_EQ(normal.count, 3);
    EXPECT_EQ(normal.excludedCount, 1);
    // When the filter asks for excluded expenses alone, their amounts do make up the total.
    const SearchSummary excludedOnly = summarize({excluded}, {}, ExpenseTypeFilter::excludedFromBudget);
    EXPECT_TRUE(excludedOnly.excludedOnly);
    EXPECT_EQ(excludedOnly.expenseTotal, 7);
    EXPECT_EQ(excludedOnly.count, 1);
}

TEST(ExpenseSearchEngineTest, ChipAndDayLabels) {
    ScopedLanguage korean(AppLanguage::Korean);
    const QDate y2024(2024, 3, 1);
    EXPECT_EQ(periodChipLabel(PeriodFilter::custom, QDateTime(y2024, QTime()), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))), "3/1~3/5");
    // A range across two years shows a two-digit year on both ends; within one year neither end
    // has it, and a single day collapses to one date.
    EXPECT_EQ(periodChipLabel(PeriodFilter::custom, QDateTime(QDate(2024, 12, 30), QTime()), QDateTime(QDate(2025, 1, 2), QTime())),
              "24.12/30~25.1/2");
    EXPECT_EQ(periodChipLabel(PeriodFilter::custom, QDateTime(y2024, QTime()), QDateTime(y2024, QTime(23, 59))), "3/1");
    // Without dates, a custom period falls back to its own name.
    EXPECT_EQ(periodChipLabel(PeriodFilter::custom, std::nullopt, std::nullopt), "직접 선택");
    EXPECT_EQ(periodChipLabel(PeriodFilter::lastMonth, std::nullopt, std::nullopt), "지난 달");

    // 2024-03-10 had 23 hours in New York: yesterday is the calendar day
    // before, whatever the clock difference.
    const QDate today(2024, 3, 11);
    EXPECT_EQ(dayHeaderLabel(QDate(2024, 3, 10), today), "어제");
    EXPECT_EQ(dayHeaderLabel(QDate(2024, 3, 9), today), "3월 9일 (토)");
    EXPECT_EQ(dayHeaderLabel(QDate(2023, 12, 31), today), "2023년 12월 31일 (일)");
    // The short form puts the year on a line of its own, and only for a day outside today's year.
    EXPECT_EQ(shortDateLabel(QDate(2023, 12, 31), today), "'23\n12/31");
    EXPECT_EQ(shortDateLabel(QDate(2024, 3, 10), today), "어제");
    {
        // The inner scope keeps English to these two checks.
        ScopedLanguage english(AppLanguage::English);
        EXPECT_EQ(dayHeaderLabel(QDate(2023, 12, 31), today), "12/31/2023 (Sun)");
        EXPECT_EQ(dayHeaderLabel(today, today), "Today");
    }
    ScopedLanguage japanese(AppLanguage::Japanese);
    EXPECT_EQ(dayHeaderLabel(QDate(2024, 3, 9), today), "3月9日（土）");
}

}  // namespace
}  // namespace quillet::test
