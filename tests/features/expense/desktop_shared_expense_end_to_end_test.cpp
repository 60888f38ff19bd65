// The side panel saving into a shared ledger over the real shared expense
// repository and the development backend; another member reads the row.
#include "desktop_entry_panel_test_env.h"
#include "features/shared_ledger/data/shared_activity_repository.h"
#include "features/shared_ledger/data/shared_expense_repository_impl.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "support/phone_simulator.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

using namespace expense_entry;

// Builds a repository that speaks to the backend as the given client. The shared pointer is made
// from an empty owner, so it never deletes the client, which must outlive the repository. The
// activity repository gets the same client and is built before the dependencies are moved away.
std::shared_ptr<SharedExpenseRepositoryImpl> sharedExpensesOver(BackendClient* client) {
    SharedExpenseRepositoryImpl::Dependencies dependencies;
    dependencies.database = &ExpenseDatabase::instance();
    dependencies.client = std::shared_ptr<BackendClient>(std::shared_ptr<void>(), client);
    dependencies.activity = std::make_shared<SharedActivityRepository>(dependencies.client);
    return std::make_shared<SharedExpenseRepositoryImpl>(std::move(dependencies));
}

class DesktopSharedExpenseEndToEndTest : public DesktopEntryPanelTest {
protected:
    // Sets up two members in order: the owner creates the group and an invite, and the panel's
    // user accepts it. The base setup has to come first, because it provides the client and the
    // container used here.
    void SetUp() override {
        DesktopEntryPanelTest::SetUp();
        owner = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("owner@example.com")));
        group = awaitTask(owner->createSharedGroup(QStringLiteral("Home")));
        const QString code = awaitTask(owner->createSharedInvite(group));
        // Client and code are passed as parameters and not captured: a coroutine keeps its
        // parameters in its own frame, while captures would live in the temporary lambda.
        awaitTask([](BackendClient& c, QString invite) -> QCoro::Task<void> {
            Json args = Json::object();
            args["p_invite_code"] = toStd(invite);
            co_await c.rpc(QStringLiteral("accept_shared_ledger_invite_v1"), std::move(args));
        }(*client, code));
        // Written straight to the backend table with deleted_at null, because the category query
        // below asks for rows where that column is null.
        backend().writeRow(QStringLiteral("sync_shared_categories"),
                           Json{{"group_id", toStd(group)}, {"cloud_id", "c-food"}, {"name", "Food"}, {"deleted_at", nullptr}});
        // The access override reads the group id when it runs. A value computed before the group
        // existed would hold an empty id, so it is dropped here.
        container->invalidate(sharedLedgerAccessProvider);
    }
    // The overrides capture the fixture and read group and client when a provider is evaluated, so
    // they can be handed over before the group has been created.
    std::vector<Override> sharedLedgerOverrides() override {
        return {
            sharedLedgerAccessProvider.overrideWith([this](Ref&) -> QCoro::Task<SharedLedgerAccess> {
                co_return SharedLedgerAccess(readyAccess(QList<SharedLedgerGroup>{{group, QStringLiteral("Home")}}));
            }),
            sharedExpenseRepositoryProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<SharedExpenseRepository> { return sharedExpensesOver(client.get()); }),
            // The group's categories straight from the backend, until the shared categories have their store.
            sharedCategoriesRemoteProvider.overrideWith([this](Ref&, const QString& groupId) -> QCoro::Task<QList<SharedCategory>> {
                TableQuery query = client->from(QStringLiteral("sync_shared_categories"));
                // Just the id and the name are selected; the group id of each category is filled
                // in from the argument.
                query.select(QStringLiteral("cloud_id,name")).eq(QStringLiteral("group_id"), toStd(groupId)).is(QStringLiteral("deleted_at"), IsValue::null);
                const std::vector<Json> rows = co_await query.rows();
                QList<SharedCategory> categories;
                for (const Json& row : rows) categories.append({jsonString(row["cloud_id"]), groupId, jsonString(row["name"])});
                co_return categories;
            })};
    }

    LedgerDropdownChip* chip(DesktopExpenseEntryScreen* screen) {
        return screen->findChild<LedgerDropdownChip*>(QStringLiteral("desktop_expense_ledger_chip"));
    }

    std::unique_ptr<PhoneSimulator> owner;
    QString group;
};

// Saves through the panel as one member and reads back as the other, so the row has to pass
// through the repository and the backend with its author and category intact.
TEST_F(DesktopSharedExpenseEndToEndTest, AnExpenseSavedInTheSidePanelIsReadByTheOtherMember) {
    DesktopExpenseEntryScreen* screen = open(QStringLiteral("/expense/add"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(chip(screen));
    chip(screen)->choose(LedgerRef::shared(group));
    // The category sent below belongs to the group, so the panel must have switched to that ledger
    // first.
    processEventsUntil([&] { return screen->ledger() == LedgerRef::shared(group); });
    settle();
    screen->send(UpdateAmount{12000});
    screen->send(UpdateStore{QStringLiteral("Corner shop")});
    screen->send(SelectCategory{QStringLiteral("c-food")});
    settle();
    QTest::mouseClick(saveButton(screen), Qt::LeftButton);
    // The panel closes on a good save and stays open otherwise, in which case the snack text is
    // printed as the reason.
    ASSERT_TRUE(closed()) << snack().toStdString();

    // Reads with the owner's client, not the one that saved. The wide date range keeps the test
    // independent of the date the panel put on the new entry.
    const Result<QList<SharedExpense>> read = awaitTask(sharedExpensesOver(&owner->client())->getExpenses(group, QDate(), QDate(2100, 1, 1)));
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    ASSERT_EQ(read.value().size(), 1);
    EXPECT_EQ(read.value()[0].store, QStringLiteral("Corner shop"));
    EXPECT_EQ(read.value()[0].amount, 12000.0);
    EXPECT_EQ(read.value()[0].createdByUserId, userIdOf(*client));
    EXPECT_EQ(read.value()[0].sharedCategoryId, QStringLiteral("c-food"));
    // Looks through all activity rows, as the table may hold other actions as well; one "added" is
    // enough.
    bool added = false;
    for (const Json& row : backend().rows(QStringLiteral("sync_shared_activity"))) added = added || row["action"] == "added";
    EXPECT_TRUE(added);
}

}  // namespace
}  // namespace quillet::test
