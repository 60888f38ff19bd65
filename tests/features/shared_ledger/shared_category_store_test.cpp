/*
 * Exercises the shared-ledger category store and the two desktop bodies built on it, the category
 * manager and the category budget editor, against a development backend and a local database. The
 * fixture first creates a group with an owner and a joined member, and each test then builds a
 * provider container for one of those accounts. Writes go through the store or a view model, and
 * the results are read back from three places: the backend rows, the local `shared_categories`
 * table and the data version that tells listeners to refresh. Widget work is asynchronous, so
 * those tests poll with `processEventsUntil` before sending the next intent.
 */
#include "features/shared_ledger/data/shared_category_store.h"

#include "base/json.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/budget/presentation/category_budget_settings_view_model.h"
#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/category/data/category_store_provider.h"
#include "features/category/presentation/category_management_view_model.h"
#include "features/category/presentation/desktop/category_management_body.h"
#include "features/shared_ledger/data/shared_category_overrides.h"
#include "features/shared_ledger/data/shared_category_repository.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/scratch_preferences.h"
#include "theme/app_theme.h"
#include "widgets/snack_message.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// Keeps the order of the list, so comparing the result with a literal checks the sorting as well
// as the membership.
QStringList idsOf(const QList<Category>& categories) {
    QStringList ids;
    for (const Category& category : categories) ids << category.id;
    return ids;
}

// A group of an owner with a plain member, its categories seeded, and a
// container wired as start-up wires it, signed in as `account`.
class SharedCategoryStoreTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        owner = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("owner@example.com")));
        member = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("member@example.com")));
        SharedLedgerRepository ownerLedger(owner, local);
        // The steps build on each other: the invite needs the group id, and the member can join
        // only with the code that the owner's invite returns.
        group = await(ownerLedger.createGroup(QStringLiteral("Home"))).value().id;
        const QString code = await(ownerLedger.createInvite(group)).value().inviteCode;
        ASSERT_TRUE(await(SharedLedgerRepository(member, local).acceptInvite(code)).isSuccess());
    }
    // Starts from the shared category overrides and adds the account's client and scratch
    // preferences. Two containers can live side by side in one test, each acting for its own
    // account on the same group.
    std::unique_ptr<ProviderContainer> containerOf(const std::shared_ptr<BackendClient>& account) {
        std::vector<Override> overrides = sharedCategoryOverrides();
        overrides.push_back(backendClientProvider.overrideWithValue(account));
        overrides.push_back(sharedPreferencesProvider.overrideWithValue(test::scratchPreferences()));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }
    std::shared_ptr<CategoryStore> storeOf(ProviderContainer& container) {
        return container.read(categoryStoreProvider(LedgerRef::shared(group)));
    }
    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }
    // Reads the order from the backend's rows, not from the local table, so it proves that a
    // reorder was really sent. The group is matched too because seeded ids such as `food` are
    // fixed words, not unique to one group. Returns -1 when no row matches, which no expected
    // order equals.
    int remoteOrder(const QString& id) {
        for (const Json& row : backend().rows(QStringLiteral("sync_shared_categories")))
            if (jsonString(row["cloud_id"]) == id && jsonString(row["group_id"]) == group) return row["sort_order"].get<int>();
        return -1;
    }

    // Members are built in declaration order and destroyed in reverse, so the database environment
    // is set up before `local` asks for the database instance and outlasts it.
    test::DatabaseTestEnv env;
    FakeClock clock{QDateTime(QDate(2025, 3, 10), QTime(9, 0))};
    std::shared_ptr<SharedLedgerLocalDataSource> local =
        std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> owner, member;
    QString group;
};

TEST_F(SharedCategoryStoreTest, WritesReloadTheMirrorAndAnnounceTheChange) {
    test::ScopedLanguage english(AppLanguage::English);
    auto container = containerOf(owner);
    std::shared_ptr<CategoryStore> store = storeOf(*container);
    EXPECT_EQ(store->ledgerScope(), "shared");
    // Seeding must come before the listing, which expects the seven default categories in exactly
    // this order.
    await(store->ensureSeeds());
    const auto all = await(store->getAll(true));
    ASSERT_TRUE(all.isSuccess()) << all.message().toStdString();
    EXPECT_EQ(idsOf(all.value()), QStringList({"other", "food", "cafe", "transport", "shopping", "living", "medical"}));

    // The family lists the group's categories, and is read again after a write.
    const QList<SharedCategory> listed = await(container->future(sharedCategoriesRemoteProvider(group)));
    EXPECT_EQ(listed.size(), 7);

    // Baseline taken after seeding and listing, so the checks below count only the writes of this
    // test: a refused write adds nothing, a successful reorder or removal adds exactly one.
    const int version = container->read(expenseDataVersionProvider);
    // The name clashes with the seeded food category although its case differs and it has a
    // trailing space.
    EXPECT_EQ(await(store->add(QStringLiteral("FOOD "), QStringLiteral("home"))).message(), "Duplicate shared category name");
    EXPECT_EQ(container->read(expenseDataVersionProvider), version);

    // The default category first in the list: only the other ids are sent, in order.
    QList<Category> order = all.value();
    std::swap(order[1], order[3]);  // transport, cafe, food, ...
    ASSERT_TRUE(await(store->reorder(order)).isSuccess());
    // Numbering starts at 0 with the first id after `other`: the list other, transport, cafe, food
    // gives transport 0, cafe 1 and food 2, while `other` stays at 999.
    EXPECT_EQ(remoteOrder("transport"), 0);
    EXPECT_EQ(remoteOrder("cafe"), 1);
    EXPECT_EQ(remoteOrder("food"), 2);
    EXPECT_EQ(remoteOrder("other"), 999);
    EXPECT_EQ(container->read(expenseDataVersionProvider), version + 1);

    const auto removed = await(store->remove(QStringLiteral("cafe"), QStringLiteral("other")));
    ASSERT_TRUE(removed.isSuccess()) << removed.message().toStdString();
    EXPECT_FALSE(idsOf(removed.value()).contains("cafe"));
    EXPECT_EQ(container->read(expenseDataVersionProvider), version + 2);
    // The same family entry was read before the removal, so 6 instead of 7 shows that the write
    // made it load again and not serve its earlier result.
    const QList<SharedCategory> relisted = await(container->future(sharedCategoriesRemoteProvider(group)));
    EXPECT_EQ(relisted.size(), 6);

    const auto budgeted = await(store->updateBudget(QStringLiteral("food"), 40000));
    ASSERT_TRUE(budgeted.isSuccess());
    for (const Category& category : budgeted.value())
        if (category.id == QLatin1String("food")) EXPECT_EQ(category.budgetAmount, 40000);
    // An id of blanks only counts as missing.
    EXPECT_EQ(await(store->countLinkedExpenses(QStringLiteral(" "))).message(), "Shared category id is required");
}

TEST_F(SharedCategoryStoreTest, TheManagementBodyWorksOnASharedLedger) {
    // The refusal text compared at the end is an English literal, so the language is fixed before
    // any widget is built.
    test::ScopedLanguage english(AppLanguage::English);
    test::RecordedAnalytics analytics;
    AppTheme::apply(*qApp, false);
    auto container = containerOf(owner);
    // Declared after the container, so the window and the body it owns are destroyed before the
    // container that the body refers to.
    QWidget window;
    window.resize(900, 760);
    auto* body = new CategoryManagementBody(*container, LedgerRef::shared(group), false, &window);
    body->resize(900, 760);
    window.show();
    // Yields null unless the current state is the loaded one. It is called afresh each time
    // because the pointer leads into the state, which changes as intents are processed.
    const auto loaded = [&]() { return std::get_if<CategoryManagementLoaded>(&body->viewModel()->state()); };
    const auto listed = [&]() { return loaded() ? idsOf(loaded()->categories) : QStringList(); };
    ASSERT_TRUE(processEventsUntil([&] { return listed().size() == 7; })) << listed().join(',').toStdString();
    EXPECT_GE(body->rowOf(QStringLiteral("food")), 0);

    body->viewModel()->send(AddCategory{QStringLiteral("Gym"), QStringLiteral("fitness_center")});
    // Waiting for `isProcessing` to clear as well as for the eighth entry lets the add finish
    // before the next intent is sent.
    ASSERT_TRUE(processEventsUntil([&] { return listed().size() == 8 && !loaded()->isProcessing; }));
    const QString gym = db().queryValue("SELECT id FROM shared_categories WHERE name = 'Gym'").toString();
    // One above the 999 that `other` holds.
    EXPECT_EQ(db().queryValue("SELECT sortOrder FROM shared_categories WHERE id = ?", {gym}).toInt(), 1000);

    body->viewModel()->send(UpdateCategory{gym, QStringLiteral("Pool"), QStringLiteral("pool")});
    ASSERT_TRUE(processEventsUntil([&] {
        return db().queryValue("SELECT name FROM shared_categories WHERE id = ?", {gym}).toString() == "Pool";
    }));

    // Positions here leave out the default category, so 0 is food. Moving it to 2 gives cafe 0,
    // transport 1, food 2.
    body->reorder(0, 2);  // food after cafe and transport
    ASSERT_TRUE(processEventsUntil([&] { return remoteOrder("food") == 2; }));

    body->viewModel()->send(DeleteCategory{gym, QStringLiteral("other")});
    ASSERT_TRUE(processEventsUntil([&] { return loaded() && !listed().contains(gym) && !loaded()->isProcessing; }));
    EXPECT_TRUE(db().queryValue("SELECT deleted_at FROM shared_categories WHERE id = ?", {gym}).isValid());

    // A plain member's add is refused with the owner-or-admin message.
    auto memberContainer = containerOf(member);
    QWidget memberWindow;
    memberWindow.resize(900, 760);
    auto* memberBody = new CategoryManagementBody(*memberContainer, LedgerRef::shared(group), false, &memberWindow);
    memberBody->resize(900, 760);
    memberWindow.show();
    const auto memberLoaded = [&]() { return std::get_if<CategoryManagementLoaded>(&memberBody->viewModel()->state()); };
    ASSERT_TRUE(processEventsUntil([&] { return memberLoaded() && !memberLoaded()->categories.isEmpty(); }));
    memberBody->viewModel()->send(AddCategory{QStringLiteral("Mine"), QStringLiteral("home")});
    ASSERT_TRUE(processEventsUntil([&] {
        auto* snack = memberWindow.findChild<SnackMessage*>(QStringLiteral("snack_message"));
        return snack && snack->isVisible() && snack->text() == "Only the owner and admins can do this.";
    }));
    // `db()` reaches the same database for both accounts, so a row left behind by the refused add
    // would show up here.
    EXPECT_FALSE(db().queryValue("SELECT 1 FROM shared_categories WHERE name = 'Mine'").isValid());
}

TEST_F(SharedCategoryStoreTest, TheCategoryBudgetBodySetsAndRemovesSharedBudgets) {
    test::ScopedLanguage english(AppLanguage::English);
    test::RecordedAnalytics analytics;
    AppTheme::apply(*qApp, false);
    auto container = containerOf(owner);
    QWidget window;
    window.resize(900, 760);
    auto* body = new CategoryBudgetSettingsBody(*container, LedgerRef::shared(group), &window);
    body->resize(900, 760);
    window.show();
    const auto loaded = [&]() { return std::get_if<CategoryBudgetSettingsLoaded>(&body->viewModel()->state()); };
    // No test code seeds the group here; loading the body is enough to bring in the seven
    // categories.
    ASSERT_TRUE(processEventsUntil([&] { return loaded() && loaded()->categories.size() == 7; }));
    const auto history = [&] { return backend().rows(QStringLiteral("sync_shared_category_budget_history")); };

    body->viewModel()->onIntent(UpdateCategoryBudget{QStringLiteral("food"), 50000});
    // The debounce follows the fake clock, so the test moves time forward instead of sleeping.
    clock.advance(400);  // past the debounce
    ASSERT_TRUE(processEventsUntil([&] { return history().size() == 1; }));
    EXPECT_EQ(history().front()["budget_amount"], 50000);
    // The local table is polled separately, since a row in the backend history does not mean that
    // the local copy has caught up.
    ASSERT_TRUE(processEventsUntil([&] {
        return db().queryValue("SELECT budget_amount FROM shared_categories WHERE group_id = ? AND id = 'food'", {group}).toInt() ==
               50000;
    }));

    const int version = container->read(expenseDataVersionProvider);
    // The clock is not advanced after this intent, so the removal has to reach the backend without
    // waiting for a debounce.
    body->viewModel()->onIntent(DeleteCategoryBudget{QStringLiteral("food")});
    ASSERT_TRUE(processEventsUntil([&] { return history().size() == 2; }));
    // Removing a budget appends a second history row with a null amount; the earlier row of 50000
    // is kept, hence the count of 2.
    EXPECT_TRUE(history().back()["budget_amount"].is_null());
    // The store reloads and announces the change after the backend write;
    // the container must outlive that.
    ASSERT_TRUE(processEventsUntil([&] { return container->read(expenseDataVersionProvider) > version; }));
}

}  // namespace
}  // namespace quillet
