/*
 * Checks how budget edits travel from an intent to the store. An edit changes the shown list at
 * once, waits 300 ms on a timer of its category, is then written and, if it sets an amount,
 * reported as an analytics event. A failed write puts the stored value back and shows a message,
 * and destroying the view model writes what still waits. Most tests use an in-memory store and a
 * fake clock that they advance by hand; the last one goes through the provider to a real database.
 */
#include "features/budget/presentation/category_budget_settings_view_model.h"

#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/category/data/category_store_provider.h"
#include "in_memory_ledger_stores.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/recorded_analytics.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

using test::InMemoryCategoryStore;
using test::StoreWrite;
using test::settleEvents;

// Builds the record the in-memory store is expected to keep for a budget write; an empty amount
// stands for a removal.
StoreWrite budgetWrite(const QString& id, std::optional<qint64> amount) {
    return test::storeWrite(QStringLiteral("updateBudget"), id, amount);
}

class CategoryBudgetSettingsViewModelTest : public ::testing::Test {
protected:
    // Food starts without a budget and cafe with 10,000, so the tests can tell a first budget from
    // a changed one.
    std::shared_ptr<InMemoryCategoryStore> store = std::make_shared<InMemoryCategoryStore>(
        QList<Category>{test::ledgerCategory("food", "Food", std::nullopt, true), test::ledgerCategory("cafe", "Cafe", 10000)});
    FakeClock clock;
    test::RecordedAnalytics analytics;
};

// Gives the scripts short calls for intents and time. It holds a reference to the unique_ptr
// itself, so that a script can destroy the view model by resetting it; loaded and shown
// dereference that pointer and must not be called afterwards.
struct Harness {
    FakeClock& clock;
    std::unique_ptr<CategoryBudgetSettingsViewModel>& viewModel;
    InMemoryCategoryStore& store;

    // Delivers the intent and lets queued work finish without moving the clock, so a write seen
    // right after send did not wait for a timer.
    void send(const CategoryBudgetSettingsIntent& intent) {
        viewModel->onIntent(intent);
        settleEvents();
    }
    void advance(qint64 ms) {
        clock.advance(ms);
        settleEvents();
    }
    // Returns null while the view model is in another state, such as the error state after a
    // failed load.
    const CategoryBudgetSettingsLoaded* loaded() const {
        return std::get_if<CategoryBudgetSettingsLoaded>(&viewModel->state());
    }
    // Needs the loaded state, because the pointer is used unchecked. An empty result means either
    // a category without a budget or an unknown id.
    std::optional<qint64> shown(const QString& id) const {
        for (const CategoryBudgetItem& item : loaded()->categories)
            if (item.categoryId == id) return item.budgetAmount;
        return std::nullopt;
    }
};

TEST_F(CategoryBudgetSettingsViewModelTest, EditsAreDebouncedPerCategoryAndWrittenOnce) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> script;
        std::vector<StoreWrite> wantWrites;
        // is_first_time of each category_budget_set event, in order.
        std::vector<bool> wantEvents;
    };
    const Case cases[] = {
        {"two edits within 300 ms: one write with the second amount, not a first budget any more",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"food", 5000});
             h.advance(100);
             // The second edit restarts the wait: sent at 100 ms, it is due at 400 ms. The clock
             // then stands at 399 ms with nothing written, and the last millisecond triggers the
             // write. The store never held a budget for food, yet is_first_time is false, because
             // the 5,000 not yet written already counts as one.
             h.send(UpdateCategoryBudget{"food", 6000});
             EXPECT_EQ(h.shown("food"), 6000);  // shown at once
             h.advance(299);
             EXPECT_TRUE(h.store.writes.empty());
             h.advance(1);
         },
         {budgetWrite("food", 6000)},
         {false}},
        {"a first budget of a category without one",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"food", 5000});
             h.advance(300);
         },
         {budgetWrite("food", 5000)},
         {true}},
        {"clearing removes after 300 ms without an event",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"cafe", std::nullopt});
             EXPECT_EQ(h.shown("cafe"), std::nullopt);
             h.advance(300);
         },
         {budgetWrite("cafe", std::nullopt)},
         {}},
        {"a delete during a pending edit writes only the removal, at once",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"cafe", 20000});
             h.advance(100);
             h.send(DeleteCategoryBudget{"cafe"});
             // The removal is there although the clock has not moved since the delete, so deletes
             // skip the wait.
             EXPECT_EQ(h.store.writes.size(), 1u);
             // Passes well beyond the time at which the 20,000 was due, to prove that the delete
             // cancelled it.
             h.advance(1000);
         },
         {budgetWrite("cafe", std::nullopt)},
         {}},
        {"categories keep their own timers",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"food", 1000});
             h.advance(200);
             // Food is due at 300 ms and cafe at 500 ms. At 300 ms one write exists, so the edit
             // of cafe neither delayed food's write nor hurried its own.
             h.send(UpdateCategoryBudget{"cafe", 2000});
             h.advance(100);
             EXPECT_EQ(h.store.writes.size(), 1u);
             h.advance(200);
         },
         {budgetWrite("food", 1000), budgetWrite("cafe", 2000)},
         {true, false}},
        {"dispose flushes what waits, in the order of the edits, without events",
         [](Harness& h) {
             h.send(UpdateCategoryBudget{"cafe", 3000});
             h.send(UpdateCategoryBudget{"food", 4000});
             // Replaces the waiting amount for cafe but keeps its place, so cafe is still flushed
             // before food.
             h.send(UpdateCategoryBudget{"cafe", 3500});
             // Destroying the view model is what triggers the flush, as no time has passed. The
             // later advance shows that no leftover timer writes a second time.
             h.viewModel.reset();
             settleEvents();
             h.advance(1000);
         },
         {budgetWrite("cafe", 3500), budgetWrite("food", 4000)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store with a copy of the fixture's categories, and its own
        // recorder, so writes and events do not carry over to the next case.
        auto caseStore = std::make_shared<InMemoryCategoryStore>(store->categories);
        test::RecordedAnalytics events;
        auto viewModel = std::make_unique<CategoryBudgetSettingsViewModel>(caseStore);
        // The constructor starts the first load. It has to finish before the script runs, since
        // the scripts read the loaded list.
        settleEvents();
        ASSERT_TRUE(std::holds_alternative<CategoryBudgetSettingsLoaded>(viewModel->state()));
        Harness harness{clock, viewModel, *caseStore};
        c.script(harness);
        EXPECT_EQ(caseStore->writes, c.wantWrites);
        std::vector<bool> firstTimes;
        for (const Json& event : events.named(QStringLiteral("category_budget_set"))) {
            firstTimes.push_back(event["is_first_time"].get<bool>());
            EXPECT_EQ(event["ledger_scope"], "shared");
        }
        EXPECT_EQ(firstTimes, c.wantEvents);
    }
}

TEST_F(CategoryBudgetSettingsViewModelTest, AFailedWriteRevertsWithTheWriteMessageOnce) {
    auto viewModel = std::make_unique<CategoryBudgetSettingsViewModel>(store);
    settleEvents();
    Harness h{clock, viewModel, *store};
    int messagesShown = 0;
    std::optional<QString> previous;
    QObject::connect(viewModel.get(), &CategoryBudgetSettingsViewModel::stateChanged, [&] {
        const auto* loaded = h.loaded();
        // Counts changes to a new message rather than signals, so a state emitted again with the
        // same message counts once. Clearing the message resets previous, and the same text would
        // then count again.
        if (loaded && loaded->saveErrorMessage && loaded->saveErrorMessage != previous) ++messagesShown;
        previous = loaded ? loaded->saveErrorMessage : std::nullopt;
    });

    store->fail("updateBudget", "not_authorized: update category budget");
    h.send(UpdateCategoryBudget{"cafe", 99000});
    // The failure is not known yet: the write is still waiting, so the optimistic amount is shown.
    EXPECT_EQ(h.shown("cafe"), 99000);
    h.advance(300);
    EXPECT_EQ(h.shown("cafe"), 10000);  // the store's value again
    EXPECT_EQ(h.loaded()->saveErrorMessage, "not_authorized: update category budget");
    EXPECT_EQ(messagesShown, 1);
    // The event depends on a successful write, so a failed one reports nothing.
    EXPECT_EQ(analytics.count("category_budget_set"), 0);

    h.send(ClearCategoryBudgetSaveError{});
    EXPECT_EQ(h.loaded()->saveErrorMessage, std::nullopt);

    // An icon change fails the same way; a reload that fails too keeps the
    // optimistic list but still reports the write's message.
    store->fail("update", "duplicate_unique: update category");
    store->fail("getAll", "offline");
    // No time is advanced after this, so the icon change reaches the store without the 300 ms wait
    // that budget amounts have.
    h.send(UpdateCategoryEmoji{"cafe", "pets"});
    EXPECT_EQ(h.loaded()->categories[1].emoji, "pets");
    EXPECT_EQ(h.loaded()->saveErrorMessage, "duplicate_unique: update category");
}

TEST_F(CategoryBudgetSettingsViewModelTest, SeedsAreEnsuredOnceAndAnEditWhileNotLoadedIsStillStored) {
    store->fail("getAll", "Failed to load categories: offline");
    auto viewModel = std::make_unique<CategoryBudgetSettingsViewModel>(store);
    settleEvents();
    Harness h{clock, viewModel, *store};
    ASSERT_EQ(std::get<CategoryBudgetSettingsError>(viewModel->state()).message, "Failed to load categories: offline");

    // There is no loaded list to look in, so the event carries the name Unknown and treats the
    // budget as the first one. The write itself needs just the id.
    h.send(UpdateCategoryBudget{"food", 3000});
    h.advance(300);
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{budgetWrite("food", 3000)}));
    ASSERT_EQ(analytics.count("category_budget_set"), 1);
    const Json event = analytics.named("category_budget_set")[0];
    EXPECT_EQ(event["category_name"], "Unknown");
    EXPECT_EQ(event["is_first_time"], true);
    // A delete while not loaded stores nothing.
    h.send(DeleteCategoryBudget{"food"});
    // A delete in the loaded state writes at once, so checking without advancing the clock is
    // enough.
    EXPECT_EQ(store->writes.size(), 1u);

    // Lifts the failure set at the top, so the next load succeeds.
    store->clear();
    h.send(LoadCategoryBudgets{});
    ASSERT_TRUE(h.loaded());
    h.send(LoadCategoryBudgets{});
    EXPECT_EQ(store->seedCalls, 1);
    // The three loads are the constructor's failed one and the two explicit ones, while the
    // default categories were seeded once across them.
    EXPECT_EQ(store->loads, 3);
}

TEST_F(CategoryBudgetSettingsViewModelTest, TheProviderFlushesWhenTheLastWatcherGoes) {
    // The factory override ignores its arguments and returns the fixture's store, so the test can
    // read the writes after the view model is gone.
    ProviderContainer container{{appLocaleProvider.overrideWithValue(QLocale(QLocale::Korean, QLocale::SouthKorea)),
                                 sharedCategoryStoreFactoryProvider.overrideWithValue(
                                     [this](ProviderContainer&, const QString&,
                                            const QList<DefaultCategory>&) -> std::shared_ptr<CategoryStore> { return store; })}};
    const LedgerRef ledger = LedgerRef::shared(QStringLiteral("group-1"));
    auto watcher = std::make_unique<QObject>();
    std::shared_ptr<CategoryBudgetSettingsViewModel> viewModel;
    container.listen(categoryBudgetSettingsViewModelProvider(ledger), watcher.get(),
                     [&](const std::shared_ptr<CategoryBudgetSettingsViewModel>& made) { viewModel = made; }, true);
    settleEvents();
    EXPECT_EQ(viewModel->ledgerScope(), "shared");
    viewModel->onIntent(UpdateCategoryBudget{"food", 7000});
    // The local pointer must go as well as the watcher, or it would keep the view model alive.
    // flushDisposals then carries out the disposal without waiting, and since the clock never
    // moves, the write can come only from the flush.
    viewModel.reset();
    watcher.reset();
    container.flushDisposals();
    settleEvents();
    EXPECT_EQ(store->writes, (std::vector<StoreWrite>{budgetWrite("food", 7000)}));
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The personal ledger over a real database file: the debounced edit reaches
// the categories table and the budget history.
TEST(CategoryBudgetSettingsPersonalTest, AnEditReachesThePersonalCategoriesAfterThePause) {
    test::DatabaseTestEnv env;
    CategoryService::resetCacheForTesting();
    // Waits until the database has been opened, because the next line dereferences the pointer
    // from openDatabase.
    test::awaitTask(ExpenseDatabase::instance().database());
    Database& db = *ExpenseDatabase::instance().openDatabase();
    // Clears the table so that books is the sole category. Its row sets no budget_amount, which
    // therefore reads as NULL until the edit is written.
    db.execute(QStringLiteral("DELETE FROM categories"));
    db.insert(QStringLiteral("categories"), Row{{"id", "books"}, {"name", "Books"}, {"emoji", "school"}, {"sortOrder", 0},
                                                {"isDefault", 0}});
    FakeClock clock;
    test::RecordedAnalytics analytics;
    ProviderContainer container;
    auto watcher = std::make_unique<QObject>();
    std::shared_ptr<CategoryBudgetSettingsViewModel> viewModel;
    container.listen(categoryBudgetSettingsViewModelProvider(LedgerRef::personal()), watcher.get(),
                     [&](const std::shared_ptr<CategoryBudgetSettingsViewModel>& made) { viewModel = made; }, true);
    // A real database may need several turns of the event loop, so the test polls for a condition
    // instead of settling once.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto* loaded = std::get_if<CategoryBudgetSettingsLoaded>(&viewModel->state());
        return loaded && !loaded->categories.isEmpty();
    }));
    EXPECT_EQ(viewModel->ledgerScope(), "personal");
    viewModel->onIntent(UpdateCategoryBudget{"books", 45000});
    clock.advance(299);
    settleEvents();
    const QString read = QStringLiteral("SELECT budget_amount FROM categories WHERE id = 'books'");
    EXPECT_TRUE(db.queryValue(read).isNull());
    clock.advance(1);
    // A NULL converts to 0 here, so the wait goes on until the amount has really been stored.
    ASSERT_TRUE(test::processEventsUntil([&] { return db.queryValue(read).toLongLong() == 45000; }));
    // Needs a wait of its own, as the row can be visible before the event has been recorded.
    ASSERT_TRUE(test::processEventsUntil([&] { return analytics.count("category_budget_set") == 1; }));
    EXPECT_EQ(analytics.named("category_budget_set")[0]["ledger_scope"], "personal");
    viewModel.reset();
    watcher.reset();
    container.flushDisposals();
    CategoryService::resetCacheForTesting();
}

}  // namespace
}  // namespace quillet
