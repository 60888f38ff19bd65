/*
 * Checks the basic budget settings from the form to the store, with a fake store, a fixed clock
 * and recorded analytics. A view model loads the stored snapshot, a form is filled from its loaded
 * state and edited, and the form's save intent goes back to the view model, which writes to the
 * store and reports events. The form rules and the preview texts are also tested alone, without a
 * view model. Saving needs a loaded state, so tests load first and take a new view model for each
 * successful save.
 */
#include "features/budget/presentation/basic_budget_form.h"
#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "features/budget/presentation/budget_settings_view_model.h"

#include "core/currency/currency_formatter.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "l10n/app_language.h"
#include "platform/clock/fake_clock.h"
#include "support/await_task.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"

#include "fake_basic_budget_store.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::awaitTask;
using test::FakeBasicBudgetStore;

// Noon by default, well away from the day boundaries that the cycle arithmetic depends on.
QDateTime timeAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// Holds what the tests share: English texts, since many expectations compare whole sentences, a
// clock at 15 April 2025, and one store per test. View models made in the same test use the same
// store, so saves and failures set earlier stay in force until they are cleared.
class BudgetSettingsViewModelTest : public ::testing::Test {
protected:
    // Returns after the load intent has finished, in the loaded state or, if the store was told to
    // fail, in the error state. The category and expense lists are separate answers, so tests that
    // read them process events once more.
    std::unique_ptr<BudgetSettingsViewModel> makeViewModel(LedgerRef ledger = LedgerRef::personal()) {
        auto viewModel = std::make_unique<BudgetSettingsViewModel>(store, ledger);
        awaitTask(viewModel->onIntent(LoadBudget{}));
        return viewModel;
    }
    // Returns a reference into the view model's state, which is good only until the state changes;
    // tests that keep it across events take a copy. A wrong state is a recorded failure rather
    // than an abort, because ASSERT cannot be used in a function that returns a value, and the
    // static empty state then gives the reference something to refer to.
    const BudgetSettingsLoaded& loaded(const BudgetSettingsViewModel& viewModel) {
        static const BudgetSettingsLoaded none;
        const auto* state = std::get_if<BudgetSettingsLoaded>(&viewModel.state());
        EXPECT_TRUE(state) << toString(viewModel.state()).toStdString();
        return state ? *state : none;
    }

    test::ScopedLanguage english{AppLanguage::English};
    FakeClock clock{timeAt(2025, 4, 15)};
    std::shared_ptr<FakeBasicBudgetStore> store = std::make_shared<FakeBasicBudgetStore>();
    test::RecordedAnalytics analytics;
};

// A daily amount is stored as the total of the whole cycle, so the total depends on the number of
// days in the cycle that contains today. The per-day seed must still reach the store unchanged.
TEST_F(BudgetSettingsViewModelTest, DailyModesSendTheCycleTotalAndTheSeedComesBack) {
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    struct Case {
        QDateTime now;
        int startDay;
        bool lastDay;
        int days;
    };
    const Case cases[] = {
        {timeAt(2025, 2, 10), 1, false, 28},   // February
        {timeAt(2025, 4, 10), 1, false, 30},   // April
        {timeAt(2025, 5, 30), 25, false, 31},  // 25 May to 24 June
        {timeAt(2025, 2, 10), 31, false, 28},  // 31 January to 27 February (no 31st)
        {timeAt(2025, 3, 5), 31, true, 31},    // last day of February to 30 March
        {timeAt(2025, 5, 31), 31, true, 30},   // 31 May to 29 June
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " start " + std::to_string(c.startDay));
        // Keeps the clock equal to the time passed to the form, so that the form and code reading
        // the clock work on the same cycle.
        clock.setNow(c.now);
        for (const BudgetAmountInputMode mode : {BudgetAmountInputMode::daily, BudgetAmountInputMode::dailyCumulative}) {
            // The store outlives the passes of the loop, and the check below expects exactly one
            // save.
            store->saves.clear();
            // A finished save leaves the state at saved, from which no further save is taken, so
            // every pass starts with a new view model.
            auto viewModel = makeViewModel();
            BasicBudgetForm form;
            form.initFromState(loaded(*viewModel));
            form.inputMode = mode;
            form.startDay = c.startDay;
            form.useLastDayOfMonth = c.lastDay;
            // The form keeps a monthly and a daily amount apart and this writes the one of the
            // current mode, so the mode has to be set first.
            form.setCurrentAmount(10000);
            EXPECT_EQ(form.pendingCurrentCycle(c.now).totalDays(), c.days);
            const SaveBasicBudgetForm intent = form.saveIntent(c.now);
            // For the February case this is 10000 * 28 = 280000, for a 31-day cycle 310000.
            EXPECT_EQ(intent.amount, 10000 * c.days);
            awaitTask(viewModel->onIntent(intent));
            ASSERT_EQ(store->saves.size(), 1u);
            EXPECT_EQ(store->saves[0].amount, 10000 * c.days);
            EXPECT_EQ(store->saves[0].dailySeedAmount, 10000);
            EXPECT_EQ(store->saves[0].mode, budgetModeOf(mode));
            EXPECT_TRUE(std::holds_alternative<BudgetSettingsSaved>(viewModel->state()));
            const QString line = basic_budget_texts::previewAmountLine(form, intent.amount, c.days, won);
            EXPECT_TRUE(line.contains(won.format(10000 * c.days))) << line.toStdString();
        }
        // Monthly mode sends the amount itself, without a seed, and previews the daily average.
        store->saves.clear();
        auto viewModel = makeViewModel();
        BasicBudgetForm form;
        form.initFromState(loaded(*viewModel));
        form.inputMode = BudgetAmountInputMode::monthly;
        form.startDay = c.startDay;
        form.useLastDayOfMonth = c.lastDay;
        form.setCurrentAmount(100000);
        awaitTask(viewModel->onIntent(form.saveIntent(c.now)));
        ASSERT_EQ(store->saves.size(), 1u);
        EXPECT_EQ(store->saves[0].amount, 100000);
        EXPECT_EQ(store->saves[0].dailySeedAmount, std::nullopt);
        // The average is rounded to the nearest unit, not cut off: 100000 / 31 is 3225.8 and shows
        // as 3226, while 100000 / 28 is 3571.4 and shows as 3571. The cases have only 28, 30 or 31
        // days.
        const qint64 average = c.days == 28 ? 3571 : c.days == 30 ? 3333 : 3226;
        EXPECT_TRUE(basic_budget_texts::previewAmountLine(form, 100000, c.days, won).endsWith(
            QStringLiteral("(avg %1/day)").arg(won.format(average))));
    }
}

// Loading goes in two stages: the snapshot alone makes the state loaded, and the three lists are
// asked for after it and filled in later. The fake holds its answers so that the state between the
// stages can be looked at.
TEST_F(BudgetSettingsViewModelTest, LoadingFillsTheStateAndTheThreeListsMergeInAnyOrder) {
    store->snapshot = {.monthlyBudget = 300000, .income = 3000000, .startDay = 25, .mode = BudgetMode::dailyFixed,
                       .dailySeedAmount = 10000, .includedCategoryIds = QStringList{"food", "cafe"}};
    store->categories = {test::category("food", "Food"), test::category("cafe", "Cafe")};
    store->fixedExpenses = {FixedExpense{.id = "f1", .name = "Rent", .amount = 50000}};
    store->categoryBudgets = {CategoryBudgetEntity::of("food", "Food", std::nullopt, 20000, 0)};
    store->holdAnswers = true;
    BudgetSettingsViewModel viewModel(store, LedgerRef::personal());
    viewModel.send(LoadBudget{});
    EXPECT_TRUE(std::holds_alternative<BudgetSettingsLoading>(viewModel.state()));
    store->releaseAnswers();  // the snapshot
    // The three held requests are the category budgets, the fixed expenses and the categories.
    // They appear only once the snapshot has been answered.
    ASSERT_TRUE(test::processEventsUntil([&] { return store->heldCount() == 3; }));
    // A copy, because the state is replaced when the lists arrive.
    const BudgetSettingsLoaded first = loaded(viewModel);
    EXPECT_EQ(first.income, 3000000);
    EXPECT_EQ(first.monthlyBudget, 300000);
    // The share of income: 300000 / 3000000 = 0.1.
    EXPECT_DOUBLE_EQ(first.percentage, 0.1);
    EXPECT_EQ(first.inputMode, BudgetAmountInputMode::daily);
    EXPECT_EQ(first.dailySeedAmount, 10000);
    EXPECT_EQ(first.includedCategoryIds, (QSet<QString>{"food", "cafe"}));
    EXPECT_TRUE(first.isCategoryBudgetsLoading);
    EXPECT_TRUE(first.categories.isEmpty());
    store->releaseAnswers();
    ASSERT_TRUE(test::processEventsUntil([&] { return !loaded(viewModel).categories.isEmpty(); }));
    // The wait above ends as soon as the categories are in; this lets the other two lists arrive
    // as well.
    QApplication::processEvents();
    const BudgetSettingsLoaded full = loaded(viewModel);
    EXPECT_FALSE(full.isCategoryBudgetsLoading);
    EXPECT_EQ(full.categoryBudgets.size(), 1);
    EXPECT_EQ(full.fixedExpenses.size(), 1);
    EXPECT_EQ(full.categories.size(), 2);
    EXPECT_FALSE(full.categoriesFailed);
    EXPECT_TRUE(toString(viewModel.state()).startsWith(
        "BudgetSettingsUiState.loaded(income: 3000000, monthlyBudget: 300000, percentage: 0.1, categoryBudgets: ["));
}

// A failed list does not turn the loaded state into an error. Only the categories carry a failure
// flag; the other two lists simply stay empty, and the loading flag is still taken down.
TEST_F(BudgetSettingsViewModelTest, FailuresOfTheListsLeaveThemEmptyAndOnlyCategoriesAreMarked) {
    store->categoriesFailure = QStringLiteral("Failed to load categories: disk");
    store->fixedExpensesFailure = QStringLiteral("no");
    store->categoryBudgetsFailure = QStringLiteral("no");
    auto viewModel = makeViewModel();
    QApplication::processEvents();
    const BudgetSettingsLoaded state = loaded(*viewModel);
    EXPECT_TRUE(state.categoriesFailed);
    EXPECT_FALSE(state.isCategoryBudgetsLoading);
    EXPECT_TRUE(state.fixedExpenses.isEmpty());
    EXPECT_EQ(state.percentage, 0.0);  // no income

    // A failure of the snapshot itself is different: it replaces even an already loaded state with
    // an error that carries the store's message unchanged.
    store->loadFailure = QStringLiteral("Failed to load budget: locked");
    awaitTask(viewModel->onIntent(LoadBudget{}));
    EXPECT_EQ(viewModel->state(), BudgetSettingsUiState(BudgetSettingsError{"Failed to load budget: locked"}));
    EXPECT_EQ(toString(viewModel->state()), "BudgetSettingsUiState.error(message: Failed to load budget: locked)");
}

TEST_F(BudgetSettingsViewModelTest, AnswersAfterTheViewModelIsGoneAreDropped) {
    store->holdAnswers = true;
    {
        // The view model is destroyed at the end of this block while its load is still held by the
        // store, so the answer released below finds no receiver. Had it been taken, three list
        // requests would now be held.
        BudgetSettingsViewModel viewModel(store, LedgerRef::personal());
        viewModel.send(LoadBudget{});
    }
    store->releaseAnswers();
    QApplication::processEvents();
    EXPECT_EQ(store->loads, 1);  // the load answered into nothing, and nothing followed it
    EXPECT_EQ(store->heldCount(), 0);
}

// Failures show the store's message as it is and send no analytics event, since nothing was
// changed.
TEST_F(BudgetSettingsViewModelTest, AFailedSaveOrClearGivesTheErrorWithTheMessage) {
    store->snapshot = {.monthlyBudget = 300000};
    auto viewModel = makeViewModel();
    store->saveFailure = QStringLiteral("not_authorized: Failed to save shared budget");
    awaitTask(viewModel->onIntent(SaveBasicBudgetForm{.amount = 200000}));
    EXPECT_EQ(viewModel->state(), BudgetSettingsUiState(BudgetSettingsError{*store->saveFailure}));
    EXPECT_EQ(analytics.count("budget_set"), 0);
    // A save is taken only from a loaded state.
    awaitTask(viewModel->onIntent(SaveBasicBudgetForm{.amount = 200000}));
    // The fake records the failed attempt too, so a count of 1 means the second save never reached
    // the store: the state was an error, not loaded.
    EXPECT_EQ(store->saves.size(), 1u);

    store->clearFailure = QStringLiteral("duplicate_unique: Failed to clear shared budget");
    // Unlike a save, a clear is carried out from the error state, as the new message shows.
    awaitTask(viewModel->onIntent(ClearBudget{}));
    EXPECT_EQ(viewModel->state(), BudgetSettingsUiState(BudgetSettingsError{*store->clearFailure}));
    EXPECT_EQ(analytics.count("budget_cleared"), 0);
}

// Each case saves or clears over a stored snapshot and names the exact properties of the four
// events, or null where an event must not be sent. Mode and start day events are expected only
// when a stored budget really changes.
TEST_F(BudgetSettingsViewModelTest, AnalyticsOfASaveAndATurnOff) {
    clock.setNow(timeAt(2025, 4, 15));
    struct Case {
        const char* name;
        BasicBudgetSnapshot stored;
        LedgerRef ledger;
        SaveBasicBudgetForm form;  // empty amount: a turn-off instead of a save
        Json budgetSet;            // null: not sent
        Json modeChanged;
        Json startDayChanged;
        Json cleared;
    };
    const Json none = nullptr;
    // Bucket limits belong to the lower bucket: 300000 falls in 100k-300k and 500000 in 300k-500k.
    // No case gives a seed; it follows from the total, as 300000 / 30 days or 310000 / 31 days =
    // 10000, hence 5k-10k. The cycle day of a changed start day is counted in the new cycle, which
    // gives 22 where the stored start day 1 would give 15. Setting the last-day flag alone counts
    // as a start day change, from 31 to 31.
    const Case cases[] = {
        {"first monthly budget", {}, LedgerRef::personal(), {.amount = 600000, .startDay = 1},
         Json{{"ledger_scope", "personal"}, {"budget_bucket", "500k+"}, {"income_bucket", "0"}, {"input_mode", "monthly"},
              {"monthly_input_bucket", "500k+"}, {"category_filter_count", 0}, {"category_filter_enabled", false}},
         none, none, none},
        {"no budget stored: a mode change is no change", {.startDay = 1}, LedgerRef::personal(),
         {.amount = 300000, .inputMode = BudgetAmountInputMode::daily, .startDay = 1,
          .includedCategoryIds = QSet<QString>{"a", "b"}},
         Json{{"ledger_scope", "personal"}, {"budget_bucket", "100k-300k"}, {"income_bucket", "0"}, {"input_mode", "daily"},
              {"daily_seed_bucket", "5k-10k"}, {"category_filter_count", 2}, {"category_filter_enabled", true}},
         none, none, none},
        {"mode and start day changed on a shared ledger",
         {.monthlyBudget = 500000, .income = 2000000, .startDay = 1}, LedgerRef::shared("g1"),
         {.amount = 310000, .inputMode = BudgetAmountInputMode::dailyCumulative, .startDay = 25},
         Json{{"ledger_scope", "shared"}, {"budget_bucket", "300k-500k"}, {"income_bucket", "500k+"},
              {"input_mode", "daily_cumulative"}, {"daily_seed_bucket", "5k-10k"}, {"category_filter_count", 0},
              {"category_filter_enabled", false}},
         // 15 April lies in the cycle from 25 March: its 22nd day.
         Json{{"ledger_scope", "shared"}, {"from_mode", "monthly"}, {"to_mode", "daily_cumulative"}, {"cycle_day", 22}},
         Json{{"ledger_scope", "shared"}, {"from_day", 1}, {"to_day", 25}, {"use_last_day_of_month", false}}, none},
        {"only the last-day flag changed", {.monthlyBudget = 500000, .startDay = 31}, LedgerRef::personal(),
         {.amount = 500000, .startDay = 31, .useLastDayOfMonth = true},
         Json{{"ledger_scope", "personal"}, {"budget_bucket", "300k-500k"}, {"income_bucket", "0"}, {"input_mode", "monthly"},
              {"monthly_input_bucket", "300k-500k"}, {"category_filter_count", 0}, {"category_filter_enabled", false}},
         none, Json{{"ledger_scope", "personal"}, {"from_day", 31}, {"to_day", 31}, {"use_last_day_of_month", true}}, none},
        {"turning a daily budget off",
         {.monthlyBudget = 300000, .startDay = 10, .mode = BudgetMode::dailyFixed, .dailySeedAmount = 10000},
         LedgerRef::personal(), {}, none, none, none,
         // 15 April in the cycle from 10 April: its 6th day.
         Json{{"ledger_scope", "personal"}, {"from_mode", "daily"}, {"cycle_day", 6}}},
        {"turning off with no budget stored", {}, LedgerRef::personal(), {}, none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder per case, so the events of earlier cases are not counted.
        test::RecordedAnalytics recorded;
        store->snapshot = c.stored;
        auto viewModel = makeViewModel(c.ledger);
        // The amount decides the intent: a case with an empty form has amount 0 and clears the
        // budget. Both ways end in the saved state, even when there was no budget to clear.
        if (c.form.amount > 0)
            awaitTask(viewModel->onIntent(c.form));
        else
            awaitTask(viewModel->onIntent(ClearBudget{}));
        EXPECT_TRUE(std::holds_alternative<BudgetSettingsSaved>(viewModel->state()));
        // Checks that an event was sent exactly once with the expected properties, or not at all
        // when null is expected. The assertion on the count leaves only this lambda, so the other
        // events of the case are still checked.
        const auto expectOne = [&](const char* event, const Json& expected) {
            const std::vector<Json> sent = recorded.named(QString::fromLatin1(event));
            if (expected.is_null()) {
                EXPECT_TRUE(sent.empty()) << event;
            } else {
                ASSERT_EQ(sent.size(), 1u) << event;
                Json own = sent[0];
                // Removes the properties common to the events, so the comparison is over the
                // event's own ones. After that a missing property fails as well as an extra one.
                for (const char* common : {"platform", "screen", "$lib", "$lib_version"}) own.erase(common);
                EXPECT_EQ(own.dump(), expected.dump()) << event;
            }
        };
        expectOne("budget_set", c.budgetSet);
        expectOne("budget_mode_changed", c.modeChanged);
        expectOne("budget_start_day_changed", c.startDayChanged);
        expectOne("budget_cleared", c.cleared);
    }
}

// The form is dirty when its snapshot text differs from the one taken when it was filled. Going
// back to the old values therefore makes it unchanged again, however many edits lie between.
TEST_F(BudgetSettingsViewModelTest, TheDirtyTestComparesTheSnapshotWithTheBaseline) {
    BudgetSettingsLoaded stored;
    stored.monthlyBudget = 300000;
    stored.includedCategoryIds = QSet<QString>{"b", "a"};
    BasicBudgetForm form;
    EXPECT_FALSE(form.isDirty());  // never dirty before the first loaded state
    form.initFromState(stored);
    // The parts are the monthly amount, the daily amount, the mode, the start day, the last-day
    // flag and the category ids. The ids are sorted, because a QSet has no fixed order and equal
    // sets must give equal text: {b, a} becomes "a,b".
    EXPECT_EQ(form.snapshot(), "300000|0|monthly|1|false|a,b");
    EXPECT_FALSE(form.isDirty());

    struct Case {
        const char* name;
        std::function<void(BasicBudgetForm&)> edit;
        bool dirty;
    };
    const Case cases[] = {
        {"the same ids in another order", [](BasicBudgetForm& f) { f.includedCategoryIds = QSet<QString>{"a", "b"}; }, false},
        {"none instead of a set", [](BasicBudgetForm& f) { f.includedCategoryIds.reset(); }, true},
        {"an amount changed and back", [](BasicBudgetForm& f) { f.setCurrentAmount(1); f.setCurrentAmount(300000); }, false},
        {"a mode switched away and back",
         [](BasicBudgetForm& f) { f.inputMode = BudgetAmountInputMode::daily; f.inputMode = BudgetAmountInputMode::monthly; },
         false},
        {"a daily amount typed", [](BasicBudgetForm& f) { f.dailyAmount = 5000; }, true},
        {"the last-day flag", [](BasicBudgetForm& f) { f.useLastDayOfMonth = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy, which brings the baseline along, so no edit leaks into the
        // next case.
        BasicBudgetForm edited = form;
        c.edit(edited);
        EXPECT_EQ(edited.isDirty(), c.dirty) << edited.snapshot().toStdString();
    }

    // None and an empty set are different snapshots.
    BudgetSettingsLoaded all;
    BasicBudgetForm allForm;
    allForm.initFromState(all);
    // No filter is written as "*" and an empty set as nothing, which keeps the two apart in the
    // text although both mean all categories.
    EXPECT_EQ(allForm.snapshot(), "0|0|monthly|1|false|*");
    allForm.includedCategoryIds = QSet<QString>{};
    EXPECT_EQ(allForm.snapshot(), "0|0|monthly|1|false|");
    EXPECT_TRUE(allForm.isDirty());
    // ... but the same cycle structure.
    EXPECT_FALSE(allForm.pendingStructureChanged(all));

    // Save: not read-only, dirty, an amount of timeAt least 1 in the current mode.
    BasicBudgetForm saving = form;
    // The monthly amount is still 300000, but only the amount of the current mode counts for
    // saving.
    saving.inputMode = BudgetAmountInputMode::daily;  // dirty, but the daily amount is 0
    EXPECT_FALSE(saving.canSave(false));
    saving.dailyAmount = 10000;
    EXPECT_TRUE(saving.canSave(false));
    // The argument is the read-only flag; it blocks saving even though the form is dirty and has
    // an amount.
    EXPECT_FALSE(saving.canSave(true));
    EXPECT_FALSE(form.canSave(false));  // clean
}

// A structure change is one of the cycle or of the categories counted, not of the amount. The
// helper sums that follow treat a missing filter and an empty one alike.
TEST_F(BudgetSettingsViewModelTest, StructureChangesFixedExpensesAndTheRollingPreview) {
    BudgetSettingsLoaded stored;
    stored.includedCategoryIds = QSet<QString>{"a", "b"};
    BasicBudgetForm form;
    form.initFromState(stored);
    EXPECT_FALSE(form.pendingStructureChanged(stored));
    form.includedCategoryIds = QSet<QString>{"a"};
    EXPECT_TRUE(form.pendingStructureChanged(stored));
    // An empty set means all categories, so against the stored a and b it is a change.
    form.includedCategoryIds = QSet<QString>{};
    EXPECT_TRUE(form.pendingStructureChanged(stored));
    // The stored set again, in another order, so only the start day can cause the change reported
    // next.
    form.includedCategoryIds = QSet<QString>{"b", "a"};
    form.startDay = 2;
    EXPECT_TRUE(form.pendingStructureChanged(stored));

    const QList<FixedExpense> fixed{
        FixedExpense{.id = "1", .amount = 50000, .categoryId = QString("a")},
        FixedExpense{.id = "2", .amount = 7000},  // no category
        FixedExpense{.id = "3", .amount = 900, .categoryId = QString("a"), .isExcludedFromBudget = true},
    };
    // 50000 + 7000 = 57000; the 900 is left out because it is marked as excluded from the budget.
    EXPECT_EQ(relevantFixedExpense(fixed, std::nullopt), 57000);
    EXPECT_EQ(relevantFixedExpense(fixed, QSet<QString>{}), 57000);
    // With a filter, an expense that has no category no longer counts, so the 7000 drops out too.
    EXPECT_EQ(relevantFixedExpense(fixed, QSet<QString>{"a"}), 50000);
    EXPECT_EQ(relevantFixedExpense(fixed, QSet<QString>{"z"}), 0);

    // Only amounts above zero count as set: 10000 and 1 do, a missing amount and 0 do not.
    EXPECT_EQ(countSetCategoryBudgets({CategoryBudgetEntity::of("a", "A", {}, 10000, 0),
                                       CategoryBudgetEntity::of("b", "B", {}, std::nullopt, 0),
                                       CategoryBudgetEntity::of("c", "C", {}, 0, 0),
                                       CategoryBudgetEntity::of("d", "D", {}, 1, 0)}),
              2);

    // Rolling daily 10,000 on the 15th day of a 30-day cycle with 120,000
    // spent before today: 15 days' worth less what went.
    BasicBudgetForm rolling;
    rolling.inputMode = BudgetAmountInputMode::dailyCumulative;
    rolling.dailyAmount = 10000;
    // 15 * 10000 - 120000 = 30000. The form's default start day of 1 makes 15 April the 15th day.
    EXPECT_EQ(rolling.cumulativePreviewToday(timeAt(2025, 4, 15), 120000), 30000);
    // 150000 - 200000 = -50000: overspending is shown as a negative amount and not cut off at
    // zero.
    EXPECT_EQ(rolling.cumulativePreviewToday(timeAt(2025, 4, 15), 200000), -50000);
}

// The texts are made from the values passed in, with no view model or store. The cycle total and
// the day count are arguments of their own and must fit the form's daily amount.
TEST_F(BudgetSettingsViewModelTest, PreviewTexts) {
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    BasicBudgetForm form;
    form.inputMode = BudgetAmountInputMode::daily;
    form.dailyAmount = 10000;
    EXPECT_EQ(basic_budget_texts::previewAmountLine(form, 300000, 30, won),
              "Fixed daily 10,000원 (cycle total 300,000원 · 30 days)");
    // An amount of zero gives the invitation to set a budget instead of a line about 0.
    form.dailyAmount = 0;
    EXPECT_EQ(basic_budget_texts::previewAmountLine(form, 0, 30, won), "Tap to set a budget");
    // From 25 to 31 March are 7 days and to 24 April another 24, together 31; the end date shown
    // is the last day inside the cycle.
    EXPECT_EQ(basic_budget_texts::previewCycleLine(BudgetCycleService::cycleContaining(timeAt(2025, 4, 15), 25)),
              "This cycle: 2025.03.25 ~ 2025.04.24 (31 days)");
    EXPECT_EQ(basic_budget_texts::previewTodayLine(-5000, won),
              "After saving, today's money: -5,000원 — accumulated from the cycle start");

    const QList<Category> categories{test::category("a", "Food"), test::category("b", "Cafe"), test::category("c", "Bus"),
                                     test::category("d", "Books")};
    using basic_budget_texts::previewCategoriesLine;
    EXPECT_EQ(previewCategoriesLine(std::nullopt, categories, false), "Categories: All expenses tracked");
    EXPECT_EQ(previewCategoriesLine(QSet<QString>{}, categories, false), "Categories: All expenses tracked");
    // Names follow the order of the category list, not of the set. At most three are written out
    // here, and the number in brackets counts all four.
    EXPECT_EQ(previewCategoriesLine(QSet<QString>{"d", "c", "b", "a"}, categories, false),
              "Categories: Food, Cafe, Bus ... (4)");
    EXPECT_EQ(previewCategoriesLine(QSet<QString>{"b"}, categories, false), "Categories: Cafe (1)");
    // An id that is not in the list is passed over, and with no name left the line reads as if
    // there were no filter.
    EXPECT_EQ(previewCategoriesLine(QSet<QString>{"gone"}, categories, false), "Categories: All expenses tracked");
    // The failure flag comes first: the line says that the categories could not be loaded, even
    // though a matching one was passed.
    EXPECT_EQ(previewCategoriesLine(QSet<QString>{"a"}, categories, true), "Could not load ledger categories.");

    {
        // Holds for this block only; the English expectations after it rely on the earlier
        // language being back. Category names are the user's data and stay as they are.
        test::ScopedLanguage korean(AppLanguage::Korean);
        EXPECT_EQ(previewCategoriesLine(QSet<QString>{"a", "b"}, categories, false), "카테고리: Food, Cafe (2개)");
        EXPECT_EQ(basic_budget_texts::categoryTileLabel(QSet<QString>{"a", "b"}, false), "2개");
        EXPECT_EQ(basic_budget_texts::cycleConfirmCategoryLine(2), "카테고리별 예산 2개도 같은 주기로 집계돼요");
    }
    EXPECT_EQ(basic_budget_texts::categoryTileLabel(QSet<QString>{"a", "b"}, false), "2");
    EXPECT_EQ(basic_budget_texts::categoryTileLabel(QSet<QString>{}, false), "All categories");

    // The refusal markers of a shared ledger's backend.
    using basic_budget_texts::localizeFailure;
    // The flag says that the ledger is shared. Then the marker before the colon chooses the text:
    // a missing right gets its own sentence and the other marker tested a general one. For a
    // personal ledger the message is passed through unchanged.
    EXPECT_EQ(localizeFailure("not_authorized: Failed to save shared budget", true),
              "Only the owner and admins can change the budget.");
    EXPECT_EQ(localizeFailure("duplicate_unique: Failed to save shared budget", true), "Could not save the ledger budget.");
    EXPECT_EQ(localizeFailure("Failed to save budget: disk full", false), "Failed to save budget: disk full");
}

}  // namespace
}  // namespace quillet
