// The income side of a shared ledger in the application's own container:
// the real repositories over the development backend, the partner playing
// the phone, and the store start-up installs.
#include "features/expense/expense_store_test_env.h"
#include "features/shared_ledger/shared_income_fixture.h"

#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "data/default_categories.h"
#include "features/account/data/auth_repository.h"
#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/widgets/income_category_management_view.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_data_source.h"
#include "features/income/data/income_ledger_move_service_provider.h"
#include "features/income/domain/income_ledger_move_service.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "features/shared_ledger/data/shared_income_overrides.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// Each test gets a container of its own, built on the fixture's backend client and a preferences
// file in a temporary directory.
class SharedIncomeEndToEndTest : public SharedIncomeFixture {
protected:
    void SetUp() override {
        SharedIncomeFixture::SetUp();
        // The database is one instance for the whole process, so the recorder set here stays in
        // place until TearDown takes it out.
        ExpenseDatabase::instance().setRowPushTarget(&push);
        std::vector<Override> overrides{
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(prefsDir.path() + QStringLiteral("/prefs.json"))),
            appLocaleProvider.overrideWithValue(QLocale(QLocale::Japanese, QLocale::Japan)),
            backendClientProvider.overrideWithValue(me),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = me.get();
                return std::make_shared<AuthRepository>(auth);
            }),
        };
        // Appended to the test's own overrides, so that the income providers read below serve
        // shared ledgers as well.
        for (Override& shared : sharedIncomeOverrides()) overrides.push_back(shared);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void TearDown() override {
        // The container goes first, while the push target and the backend client its objects may
        // use are still there. The target is then cleared because push dies with the fixture and
        // the database instance does not.
        container.reset();
        ExpenseDatabase::instance().setRowPushTarget(nullptr);
    }
    // Counts the group's rows with this cloud id: 1 means the income was written once, 2 would be
    // a duplicate left by a retry.
    int backendCopies(const QString& cloudId) {
        int copies = 0;
        for (const Json& row : backendRows(QStringLiteral("sync_shared_incomes"), group))
            copies += jsonString(row["cloud_id"]) == cloudId ? 1 : 0;
        return copies;
    }

    RecordingPushTarget push;
    TempDir prefsDir;
    // A pointer, because the container can only be built once SetUp has the overrides, and must be
    // gone before TearDown ends.
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SharedIncomeEndToEndTest, AnIncomeEnteredOnTheSharedLedgerReachesTheBackendAndThePartnersComesBack) {
    const std::shared_ptr<IncomeEntryViewModel> entry = container->read(incomeEntryViewModelProvider);
    // English names are handed over with the intent, so "Salary" is expected below although the
    // container's locale is Japanese.
    const QList<DefaultCategory> seeds = DefaultCategories::incomeCategories(QStringLiteral("en"));
    awaitTask(entry->onIntent(InitNewIncome{QDateTime(QDate(2025, 3, 10), QTime(9, 0)), group, seeds}));
    // Points into the view model's state, so it is read before the next intent is sent, which may
    // replace that state.
    const auto* ready = std::get_if<IncomeEntryReady>(&entry->state());
    ASSERT_TRUE(ready);
    ASSERT_EQ(ready->categories.size(), 4);  // the owner's first visit seeds the group
    EXPECT_EQ(ready->categories.first().name, "Salary");
    // Each intent is awaited before the next one, so the save sees the amount, the category and
    // the source already set.
    awaitTask(entry->onIntent(UpdateIncomeAmount{45000}));
    awaitTask(entry->onIntent(SelectIncomeCategory{QStringLiteral("income_salary")}));
    awaitTask(entry->onIntent(UpdateIncomeSource{QStringLiteral("Payroll")}));
    awaitTask(entry->onIntent(SaveIncome{}));
    // If the save was refused, the view model is still in the ready state, and its error message
    // is printed with the failure.
    ASSERT_TRUE(std::holds_alternative<IncomeEntrySaved>(entry->state()))
        << (std::get_if<IncomeEntryReady>(&entry->state()) ? std::get<IncomeEntryReady>(entry->state()).errorMessage.value_or("-").toStdString() : "");
    const std::vector<Json> remote = backendRows(QStringLiteral("sync_shared_incomes"), group);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_DOUBLE_EQ(jsonNumber(remote[0]["amount"]), 45000.0);
    EXPECT_EQ(jsonString(remote[0]["created_by_user_id"]), myId);
    EXPECT_EQ(jsonString(remote[0]["shared_income_category_id"]), "income_salary");
    EXPECT_EQ(jsonString(remote[0]["source_device"]), "desktop");

    // The partner's income shows with the next read, and the source suggests itself.
    partnerIncome(at(2025, 3, 11), QStringLiteral("Part-time"));
    const std::shared_ptr<SharedIncomeRepository> incomes = container->read(sharedIncomeRepositoryProvider);
    // The partner's income of 11 March comes before the own one of 10 March: newest first, as in
    // the personal store.
    const auto read = awaitTask(incomes->getIncomes(group, QDate(2025, 3, 1), QDate(2025, 3, 31)));
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    ASSERT_EQ(read.value().size(), 2);
    EXPECT_EQ(read.value()[0].source, "Part-time");
    EXPECT_EQ(read.value()[0].createdByUserId, partner->userId());
    // "pay" finds "Payroll" whatever the case, and the partner's "Part-time" does not match.
    EXPECT_EQ(awaitTask(incomes->suggestSources(group, QStringLiteral("pay"))), QStringList{QStringLiteral("Payroll")});

    // Opened again from the list and deleted: soft-deleted on the backend and here.
    const QString mine = jsonString(remote[0]["cloud_id"]);
    const std::shared_ptr<IncomeEntryViewModel> editor = container->read(incomeEntryViewModelProvider);
    // The income is addressed by its cloud id together with the group, not by a local id.
    awaitTask(editor->onIntent(LoadIncomeForEdit{mine, group}));
    ASSERT_TRUE(std::holds_alternative<IncomeEntryReady>(editor->state()));
    awaitTask(editor->onIntent(DeleteIncome{}));
    ASSERT_TRUE(std::holds_alternative<IncomeEntrySaved>(editor->state()));
    // The backend row stays and only gets a deletion time. The loop passes over the partner's row,
    // which is not deleted here.
    for (const Json& row : backendRows(QStringLiteral("sync_shared_incomes"), group))
        if (jsonString(row["cloud_id"]) == mine) EXPECT_FALSE(jsonString(row["deleted_at"]).isEmpty());
    EXPECT_FALSE(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_incomes WHERE cloud_id = ?"), {mine}).isNull());
}

TEST_F(SharedIncomeEndToEndTest, APersonalIncomeMovedIntoTheGroupKeepsOneBackendRowWhenRetried) {
    Income personal;
    personal.amount = 120000;
    personal.categoryId = QStringLiteral("income_salary");
    personal.date = at(2025, 3, 5);
    personal.source = QStringLiteral("Rent share");
    // Saved with no id set, so the id returned is the one the insert assigned.
    const QString personalId = IncomeDataSource().insert(personal);
    const QString sourceCloudId = personalId;  // a personal income's id is its cloud id

    IncomeLedgerMoveFields fields{120000, QDateTime::fromMSecsSinceEpoch(personal.date), QStringLiteral("Rent share"), QString(), false,
                                  std::nullopt};
    const std::shared_ptr<IncomeLedgerMoveService> mover = container->read(incomeLedgerMoveServiceProvider);
    const auto moved = awaitTask(mover->move({PersonalIncomeSource{personalId}, LedgerRef::shared(group), fields, myId}));
    ASSERT_TRUE(moved.isSuccess()) << moved.message().toStdString();
    // Computed from the source's cloud id alone, so each attempt to move the same income aims at
    // the same target row.
    const QString target = IncomeLedgerMoveService::targetCloudIdFor(sourceCloudId);
    EXPECT_EQ(backendCopies(target), 1);

    // A retry writes the same target row again (the move was cut off after its remote write).
    const std::shared_ptr<SharedIncomeRepository> incomes = container->read(sharedIncomeRepositoryProvider);
    const auto found = awaitTask(incomes->getByCloudId(target, group));
    ASSERT_TRUE(found.isSuccess() && found.value()) << found.message().toStdString();
    SharedIncome again = *found.value();
    // Without its local id the record looks as it would on a first attempt, so the save has to
    // recognise the existing row by its cloud id.
    again.id.reset();
    const auto retried = awaitTask(incomes->saveMovedIncome(again));
    ASSERT_TRUE(retried.isSuccess()) << retried.message().toStdString();
    // The retry answers with the local id of the row already there. One row on the backend and one
    // in the local table confirm that nothing was inserted twice.
    EXPECT_EQ(retried.value(), *found.value()->id);
    EXPECT_EQ(backendCopies(target), 1);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_incomes WHERE cloud_id = ?"), {target}).toInt(), 1);
}

TEST_F(SharedIncomeEndToEndTest, TheIncomeCategoryTabOfASharedLedgerSeedsAndListsTheGroupsCategories) {
    CategoryManagementBody body(*container, LedgerRef::shared(group), true);
    body.resize(600, 800);
    body.show();
    IncomeCategoryManagementView* view = body.incomeView();
    ASSERT_TRUE(view);
    // The list arrives while events are processed, so the test waits for it. shown() is checked
    // before its size because it has no value until then.
    ASSERT_TRUE(processEventsUntil([&] { return view->shown() && view->shown()->size() == 4; }, 5000));
    // No seeds are passed in this test: the names come out in Japanese, the locale set in the
    // overrides.
    EXPECT_EQ(view->shown()->first().name, "給料");
    EXPECT_EQ(view->shown()->last().name, "お小遣い");

    const std::shared_ptr<IncomeCategoryStore> store = container->read(incomeCategoryStoreProvider(LedgerRef::shared(group)));
    // Added through the store and not through the view, so the notification that follows is what
    // tells the view to read again.
    ASSERT_TRUE(awaitTask(store->add(QStringLiteral("副業"))).isSuccess());
    notifyExpenseDataChanged(*container);
    ASSERT_TRUE(processEventsUntil([&] { return view->shown() && view->shown()->size() == 5; }, 5000));
    // The four seeds and the added category are all on the backend, not just in the local list.
    EXPECT_EQ(backendRows(QStringLiteral("sync_shared_income_categories"), group).size(), 5u);
}

}  // namespace
}  // namespace quillet::test
