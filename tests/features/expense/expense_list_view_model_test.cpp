/*
 * Checks what the expense list shows for one week: a group per day with its totals, and a daily
 * figure, rarivOrazuv, obtained by spreading what is left of the budget over the days left in its
 * period. The set-up saves a budget of 310, a test inserts expenses and builds a view model, and
 * the helpers wait for its load and take the resulting state. Everything runs under two time
 * zones, one of which has a 23-hour day in the week shown. The zone and the clock must be in place
 * before a view model is built, because its load depends on both.
 */
#include "expense_store_test_env.h"

#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "core/time/calendar.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillet::test {
namespace {

// Two budget cycles that share days, which the stored settings never give.
class OverlappingCyclesRepository : public BudgetRepositoryImpl {
public:
    Result<QList<BudgetCycle>> listAllCyclesForPicker(const QDateTime&) override {
        return Success<QList<BudgetCycle>>{{march, fromTheTenth}};
    }
    // The qualified call goes straight to the BudgetRepository version, past any that
    // BudgetRepositoryImpl may have.
    Result<QList<BudgetCycle>> listCyclesOverlapping(const QDateTime& now, const QDateTime& from, const QDateTime& to) override {
        return BudgetRepository::listCyclesOverlapping(now, from, to);
    }
    // The two budgets give different daily amounts, 310 / 31 = 10 and 620 / 31 = 20, so a result
    // tells which cycle was used.
    Result<qint64> getBudgetForCycle(const BudgetCycle& cycle, const QDateTime&) override {
        return Success<qint64>{cycle == march ? 310 : 620};
    }
    BudgetCycle march{QDate(2026, 3, 1).startOfDay(), calendar::endOfDay(QDate(2026, 3, 31)), 1};
    // 22 days of March and 9 of April make 31. From 10 to 31 March both cycles apply.
    BudgetCycle fromTheTenth{QDate(2026, 3, 10).startOfDay(), calendar::endOfDay(QDate(2026, 4, 9)), 10};
};

// Every case runs in Seoul and in New York, whose clocks go forward on
// Sunday 8 March 2026, the first day of the week most cases show.
class ExpenseListViewModelTest : public ExpenseStoreTest, public ::testing::WithParamInterface<const char*> {
protected:
    // A plain date without a zone, so one static value serves both zones. Its midnight is worked
    // out inside each test, under that test's zone.
    static inline const QDate kDaylightSavingSunday{2026, 3, 8};

    void SetUp() override {
        ExpenseStoreTest::SetUp();
        // The budget is saved while the clock reads February, so it exists before any March day is
        // shown. Only then does the clock move to the day the tests treat as today.
        clock.setNow(QDateTime(QDate(2026, 2, 20), QTime(9, 0)));
        ASSERT_TRUE(budgets->save(BudgetEntity{.monthlyBudget = 310}).isSuccess());
        clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(15, 0)));  // a Wednesday
    }

    void spend(QDate day, double amount, QString category = QStringLiteral("food"), QTime time = QTime(12, 0), bool excluded = false) {
        insertRow(QStringLiteral("shop"), localMs(day, time),
                  Row{{"amount", amount}, {"categoryId", category}, {"is_excluded_from_budget", excluded ? 1 : 0}});
    }
    std::unique_ptr<ExpenseListViewModel> viewModel(QDate weekStart = kDaylightSavingSunday,
                                                    ExpenseListViewModel::CategoryLoader categories = {}) {
        if (!categories) categories = []() -> QCoro::Task<QList<Category>> { co_return QList<Category>{}; };
        auto model = std::make_unique<ExpenseListViewModel>(std::make_shared<ExpenseRepositoryImpl>(), budgets, weekStart.startOfDay(),
                                                            std::move(categories));
        // No load is requested here: the model starts one itself and the event loop has to run for
        // it to finish. Any state but loading ends the wait, an empty or failed one included, so
        // the caller must check which it got.
        EXPECT_TRUE(processEventsUntil([&] { return !std::holds_alternative<ExpenseListLoading>(model->state()); }));
        return model;
    }
    // Returns a copy because callers often pass a temporary view model that is gone by the next
    // statement. A state of another kind is reported as a failure and replaced by an empty one, so
    // no null pointer is followed.
    ExpenseListLoaded loaded(const ExpenseListViewModel& model) {
        const auto* state = std::get_if<ExpenseListLoaded>(&model.state());
        EXPECT_NE(state, nullptr) << toString(model.state()).toStdString();
        return state ? *state : ExpenseListLoaded{};
    }
    // Groups are found by local midnight of the day. A missing group fails the test but lets it
    // continue with an empty one.
    static ExpenseGroup groupOn(const ExpenseListLoaded& state, QDate day) {
        for (const ExpenseGroup& group : state.expenseGroups)
            if (group.date == day.startOfDay()) return group;
        ADD_FAILURE() << "no group on " << day.toString(Qt::ISODate).toStdString();
        return {};
    }
    static QList<QDate> groupDays(const ExpenseListLoaded& state) {
        QList<QDate> days;
        for (const ExpenseGroup& group : state.expenseGroups) days << group.date.date();
        return days;
    }

    // The first member of this class, so the zone is set before the clock and the repository are
    // made and is put back after they are gone.
    ScopedTimeZone zone{GetParam()};
    FakeClock clock;
    // Held by its base type so that a test can put another repository in its place before building
    // a view model.
    std::shared_ptr<BudgetRepository> budgets = std::make_shared<BudgetRepositoryImpl>();
};

TEST_P(ExpenseListViewModelTest, ADaysBudgetIsWhatIsLeftOverTheRemainingDays) {
    clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    spend({2026, 3, 1}, 100);
    // A day's figure takes account of earlier days' spending only, so the 100 spent on the 1st
    // lowers the figure from the 2nd on and not that of the 1st.
    const ExpenseListLoaded state = loaded(*viewModel({2026, 3, 1}));
    // 310 over 31 days; after 100 on the 1st, 210 over the 30 days left.
    EXPECT_EQ(groupOn(state, {2026, 3, 1}).rarivOrazuv, 10);
    EXPECT_EQ(groupOn(state, {2026, 3, 2}).rarivOrazuv, 7);
    EXPECT_EQ(groupOn(state, {2026, 3, 4}).rarivOrazuv, 8);  // 210 / 28 = 7.5, half away from zero
    EXPECT_EQ(groupOn(state, {2026, 3, 1}).totalAmount, 100.0);
    // From today back to the week's first day; later days have nothing.
    EXPECT_EQ(groupDays(state), (QList<QDate>{{2026, 3, 4}, {2026, 3, 3}, {2026, 3, 2}, {2026, 3, 1}}));
    // Every day of the week has an entry here, including the later ones that have no group in the
    // list.
    EXPECT_EQ(state.weeklyDayData.size(), 7);
    EXPECT_TRUE(state.weeklyDayData.value(QDate(2026, 3, 7).startOfDay()).hasBudget);
    EXPECT_EQ(state.selectedWeek, QDate(2026, 3, 1).startOfDay());
}

TEST_P(ExpenseListViewModelTest, DaysAreCalendarDaysAcrossTheDaylightSavingChange) {
    spend(kDaylightSavingSunday, 100);
    // These three lie half an hour from midnight. In New York 8 March has 23 hours, so counting 24
    // hours from its start ends at 01:00 on the 9th: this expense would fall on the 8th, and the
    // one of 15 March at 00:30 would slip into the week.
    spend({2026, 3, 9}, 30, QStringLiteral("food"), QTime(0, 30));
    spend({2026, 3, 14}, 50, QStringLiteral("food"), QTime(23, 30));
    spend({2026, 3, 15}, 70, QStringLiteral("food"), QTime(0, 30));  // the next week
    const ExpenseListLoaded state = loaded(*viewModel());

    // A later day with expenses is listed; the next week's expense is not.
    EXPECT_EQ(groupDays(state), (QList<QDate>{{2026, 3, 14}, {2026, 3, 11}, {2026, 3, 10}, {2026, 3, 9}, kDaylightSavingSunday}));
    for (const ExpenseGroup& group : state.expenseGroups) EXPECT_EQ(group.date.time(), QTime(0, 0));
    EXPECT_EQ(groupOn(state, {2026, 3, 14}).expenses.size(), 1);
    EXPECT_EQ(groupOn(state, {2026, 3, 9}).totalAmount, 30.0);
    // The day itself counts among the days left: 31 - 8 + 1 = 24, and 310 / 24 = 12.9 rounds to
    // 13.
    EXPECT_EQ(groupOn(state, kDaylightSavingSunday).rarivOrazuv, 13);  // 310 / 24
    EXPECT_EQ(groupOn(state, {2026, 3, 9}).rarivOrazuv, 9);            // 210 / 23
    EXPECT_EQ(groupOn(state, {2026, 3, 10}).rarivOrazuv, 8);           // 180 / 22
    QList<QDateTime> keys = state.weeklyDayData.keys();
    ASSERT_EQ(keys.size(), 7);
    EXPECT_EQ(keys.first(), kDaylightSavingSunday.startOfDay());
    EXPECT_EQ(keys.last(), QDate(2026, 3, 14).startOfDay());
}

// The load reads back only to the start of the periods the week's days fall
// in: spending earlier in the cycle still counts, and years of older rows
// (here one that cannot even be read) play no part.
TEST_P(ExpenseListViewModelTest, OnlyThePeriodsTheWeekFallsInAreRead) {
    clock.setNow(QDateTime(QDate(2026, 4, 4), QTime(9, 0)));
    spend({2026, 3, 2}, 100);
    spend({2026, 3, 30}, 20);
    // The amount is a text, so a load that read this row would not end in the loaded state the
    // helper expects.
    insertRow(QStringLiteral("old"), localMs(QDate(2020, 5, 5)), Row{{"amount", "a lot"}});
    // The week runs from 29 March to 4 April and so falls into two budget periods. The 100 spent
    // on 2 March lies before the week but inside the first of them.
    const ExpenseListLoaded state = loaded(*viewModel({2026, 3, 29}));
    EXPECT_EQ(groupOn(state, {2026, 3, 29}).rarivOrazuv, 70);  // (310 - 100) over the 3 days left of March
    EXPECT_EQ(groupOn(state, {2026, 3, 31}).rarivOrazuv, 190);  // (310 - 120) on March's last day
    EXPECT_EQ(groupOn(state, {2026, 4, 1}).rarivOrazuv, 10);    // April starts afresh: 310 / 30
    EXPECT_TRUE(state.weeklyDayData.value(QDate(2026, 3, 29).startOfDay()).hasBudget);
    EXPECT_TRUE(state.weeklyDayData.value(QDate(2026, 4, 4).startOfDay()).hasBudget);
}

TEST_P(ExpenseListViewModelTest, OnlyIncludedCategoriesCountAgainstTheBudget) {
    // The settings are saved as of February and take effect on 1 March, so they hold for the whole
    // period shown.
    clock.setNow(QDateTime(QDate(2026, 2, 20), QTime(9, 0)));
    ASSERT_TRUE(budgets->savePeriodSettings(BudgetPeriodSettingsEntity{.id = QStringLiteral("settings-1"),
                                                                        .includedCategoryIds = QStringList{"food"},
                                                                        .effectiveFrom = QDate(2026, 3, 1).startOfDay()})
                    .isSuccess());
    clock.setNow(QDateTime(QDate(2026, 3, 11), QTime(15, 0)));
    spend(kDaylightSavingSunday, 100, QStringLiteral("food"));
    spend(kDaylightSavingSunday, 50, QStringLiteral("cafe"));
    const ExpenseListLoaded state = loaded(*viewModel());
    const ExpenseGroup sunday = groupOn(state, kDaylightSavingSunday);
    // The day's total contains both categories, the budget amount only the included one.
    EXPECT_EQ(sunday.totalAmount, 150.0);
    EXPECT_EQ(sunday.budgetAmount, 100.0);
    // (310 - 100) / 23 = 9.1, rounded to 9. With the cafe's 50 taken off as well it would be 160 /
    // 23, rounded to 7.
    EXPECT_EQ(groupOn(state, {2026, 3, 9}).rarivOrazuv, 9);  // the cafe spending reduces nothing
}

TEST_P(ExpenseListViewModelTest, AnExpenseExcludedFromTheBudgetIsListedButCountedNowhere) {
    spend(kDaylightSavingSunday, 100, QStringLiteral("food"), QTime(12, 0), /*excluded=*/true);
    const ExpenseListLoaded state = loaded(*viewModel());
    const ExpenseGroup sunday = groupOn(state, kDaylightSavingSunday);
    EXPECT_EQ(sunday.expenses.size(), 1);
    // Stricter than a category left out of the budget: this expense is missing from the day's
    // total as well, although it is listed. The next day's figure would be 9 had the 100 counted.
    EXPECT_EQ(sunday.totalAmount, 0.0);
    EXPECT_EQ(sunday.budgetAmount, 0.0);
    EXPECT_EQ(groupOn(state, {2026, 3, 9}).rarivOrazuv, 13);  // 310 / 23
}

TEST_P(ExpenseListViewModelTest, OverspendingGivesZeroAndTheLatestCycleWins) {
    spend(kDaylightSavingSunday, 400);
    EXPECT_EQ(groupOn(loaded(*viewModel()), {2026, 3, 9}).rarivOrazuv, 0);  // (310 - 400) / 23

    budgets = std::make_shared<OverlappingCyclesRepository>();
    const ExpenseListLoaded state = loaded(*viewModel());
    // The 9th lies in March's cycle only: (310 - 400) / 23 is below 0.
    EXPECT_EQ(groupOn(state, {2026, 3, 9}).rarivOrazuv, 0);
    // From the 10th the cycle that began then: 620 over its 31 days.
    EXPECT_EQ(groupOn(state, {2026, 3, 10}).rarivOrazuv, 20);
    EXPECT_EQ(groupOn(state, {2026, 3, 11}).rarivOrazuv, 21);  // 620 / 30
}

TEST_P(ExpenseListViewModelTest, NoExpensesGiveTheEmptyStateWithTheWeeksDays) {
    budgets = std::make_shared<BudgetRepositoryImpl>();
    ASSERT_TRUE(budgets->clearBudget().isSuccess());
    // Kept in a variable because the pointer taken next refers to the state inside the model.
    const auto model = viewModel();
    const auto* empty = std::get_if<ExpenseListEmpty>(&model->state());
    ASSERT_NE(empty, nullptr) << toString(model->state()).toStdString();
    EXPECT_FALSE(empty->hasActiveFilters);
    ASSERT_EQ(empty->weeklyDayData.size(), 7);
    for (const WeeklyDayData& day : empty->weeklyDayData) EXPECT_FALSE(day.hasBudget);
}

TEST_P(ExpenseListViewModelTest, EachLoadRaisesTheDataVersionAndACategoryErrorIsShown) {
    spend(kDaylightSavingSunday, 100);
    // The loader reads this flag through a reference at each load, so the same model can be made
    // to fail later.
    bool failCategories = false;
    const auto model = viewModel(kDaylightSavingSunday, [&]() -> QCoro::Task<QList<Category>> {
        if (failCategories) throw std::runtime_error("categories unreadable");
        co_return QList<Category>{Category{.id = "food", .name = "Food"}};
    });
    EXPECT_EQ(loaded(*model).dataVersion, 1);
    EXPECT_EQ(loaded(*model).availableCategories.size(), 1);
    // The task is awaited to its end, so the new state is there at once and no waiting for the
    // loading state is needed.
    awaitTask(model->onIntent(RefreshExpenses{}));
    EXPECT_EQ(loaded(*model).dataVersion, 2);

    failCategories = true;
    awaitTask(model->onIntent(LoadExpenses{}));
    // The error takes the place of the whole state, expenses loaded earlier included, and carries
    // the exception's own text.
    EXPECT_EQ(model->state(), ExpenseListUiState(ExpenseListError{"categories unreadable"}));
    EXPECT_EQ(toString(model->state()), "ExpenseListUiState.error(message: categories unreadable)");
}

TEST_P(ExpenseListViewModelTest, TheSelectedWeekStartsOnSunday) {
    ProviderContainer container;
    // The clock stands at Wednesday the 11th, so the week's start is found by going back three
    // days.
    EXPECT_EQ(container.read(selectedWeekProvider), kDaylightSavingSunday.startOfDay());
    clock.setNow(QDateTime(kDaylightSavingSunday, QTime(8, 0)));
    // On a Sunday the week starts that same day, not seven days earlier. A second container is
    // used so that the provider is read afresh after the clock has moved.
    ProviderContainer onSunday;
    EXPECT_EQ(onSunday.read(selectedWeekProvider), kDaylightSavingSunday.startOfDay());
}

INSTANTIATE_TEST_SUITE_P(Zones, ExpenseListViewModelTest, ::testing::Values("Asia/Seoul", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts no slash in a test name, so only the part before
                             // it is used: Asia and America. Names must also be unique, so a
                             // second zone with the same first part would need another scheme.
                             return std::string(info.param).substr(0, std::string(info.param).find('/'));
                         });

}  // namespace
}  // namespace quillet::test
