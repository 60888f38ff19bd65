/*
 * Shows the payment method page over a personal table in the local database and two shared groups
 * on the development backend, and checks that it lists the methods of the chosen ledger. Each
 * source holds one method with its own name, so the name on the card tells which source was read.
 * A chosen group reaches the page through the selection provider: the access provider watches it
 * and builds a new access state. One test switches from the page's own chip, the other from a
 * separate chooser on the same container.
 */
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/database/database.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/account/data/auth_repository.h"
#include "features/payment_method/presentation/desktop/payment_method_card_list.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "features/payment_method/presentation/desktop/payment_method_scoped_content.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "shared_ledger_membership.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/ready_shared_access.h"
#include "support/scoped_language.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::processEventsUntil;

// The page over the real personal table and two shared groups on the
// development backend, switched through its ledger chip as a user does.
class PaymentMethodLedgerScopeTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        // The client must be signed in before its user id can be added to the groups.
        member = signedInClient(QStringLiteral("member@example.com"));
        for (const char* group : {"g1", "g2"})
            devbackend::SharedLedgerMembership::of(backend()).addMember(QString::fromLatin1(group), userIdOf(*member));
        writeRemote("g1", "family-card", "Family card");
        writeRemote("g2", "trip-cash", "Trip cash");
        test::awaitTask(ExpenseDatabase::instance().database())
            ->insert(QStringLiteral("payment_methods"),
                     Row{{"id", "mine"}, {"name", "My card"}, {"type", "card"}, {"alert_start_day", 1}, {"sort_order", 0},
                         {"created_at", "2025-01-01T00:00:00.000"}});
        // The access override reads memberId through this when it runs, so the id is set before
        // the container exists.
        memberId = userIdOf(*member);
        // The access state over the two groups, selecting the account's stored choice.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("KRW"))),
            backendClientProvider.overrideWithValue(member),
            sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"))),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = member.get();
                return std::make_shared<AuthRepository>(auth);
            }),
            sharedLedgerAccessProvider.overrideWith([this](Ref& ref) -> QCoro::Task<SharedLedgerAccess> {
                // The watch makes this provider run again when the stored group changes; the value
                // itself comes from the future below. Without the watch a new choice would leave
                // the old access state in place.
                ref.watch(sharedLedgerSelectedGroupIdProvider(memberId));
                ProviderContainer& owner = ref.container();
                const std::optional<QString> stored = co_await owner.future(sharedLedgerSelectedGroupIdProvider(memberId));
                // An account that has not chosen yet falls back to g1, which is why the second
                // test starts on "Family".
                SharedLedgerAccess value = test::readyAccess(
                    {QStringLiteral("g1"), QStringLiteral("g2")}, stored.value_or(QStringLiteral("g1")),
                    {{QStringLiteral("g1"), QStringLiteral("Family")}, {QStringLiteral("g2"), QStringLiteral("Trip")}});
                co_return value;
            })});
    }
    // The auth repository gets a raw pointer to member and the overrides capture this fixture, so
    // the container is released while both still exist.
    void TearDown() override { container.reset(); }

    // group_id decides which ledger the row belongs to. The other fields besides cloud_id and name
    // are the same for both rows.
    void writeRemote(const char* group, const char* cloudId, const char* name) {
        backend().writeRow(QStringLiteral("sync_shared_payment_methods"),
                           Json{{"group_id", group}, {"cloud_id", cloudId}, {"name", name}, {"type", "card"},
                                {"aliases", "[]"}, {"sort_order", 0}, {"created_at", "2025-03-01T00:00:00.000Z"},
                                {"updated_at", "2025-03-01T00:00:00.000Z"}, {"source_device", "mobile"}});
    }
    // Picks the chip's menu entry of that name.
    static void choose(PaymentMethodManagementScreen& screen, const QString& ledgerName) {
        for (QAction* action : screen.ledgerChip()->chip()->menu()->actions()) {
            if (action->text() == ledgerName) action->trigger();
        }
    }
    // The names on the cards of the methods on screen.
    static QStringList shownNames(PaymentMethodManagementScreen& screen) {
        QStringList names;
        PaymentMethodCardList* list = screen.list();
        if (!list || !list->isVisible()) return names;
        for (int row = 0; row < list->model()->rowCount(); ++row) names << list->model()->index(row, 0).data().toString();
        return names;
    }

    test::ScopedLanguage english{AppLanguage::English};
    test::DatabaseTestEnv env;
    std::shared_ptr<BackendClient> member;
    QString memberId;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(PaymentMethodLedgerScopeTest, ThePageFollowsTheLedgerChosenOnItsChip) {
    PaymentMethodManagementScreen screen(*container);
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(screen.ledgerChip()->chip() && screen.ledgerChip()->chip()->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return shownNames(screen) == QStringList{"My card"}; }));

    // The last step returns from a shared group to the personal table, where the scope has no
    // group id and the gate must be gone.
    const struct {
        const char* ledger;
        std::optional<QString> group;
        const char* method;
    } choices[] = {{"Family", QStringLiteral("g1"), "Family card"},
                   {"Trip", QStringLiteral("g2"), "Trip cash"},
                   {"Main ledger", std::nullopt, "My card"}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.ledger);
        choose(screen, QString::fromLatin1(choice.ledger));
        // The names are awaited first because the methods load later than the click; the label,
        // scope and gate are then checked without another wait.
        ASSERT_TRUE(processEventsUntil([&] { return shownNames(screen) == QStringList{QString::fromLatin1(choice.method)}; }))
            << shownNames(screen).join(',').toStdString();
        EXPECT_EQ(screen.ledgerChip()->chip()->label(), QString::fromLatin1(choice.ledger));
        EXPECT_EQ(screen.scopeKey().groupId, choice.group);
        // A shared group's methods come only through the gate.
        EXPECT_EQ(screen.sharedGate() && screen.sharedGate()->isVisible(), choice.group.has_value());
        EXPECT_TRUE(screen.addButton()->isVisible());
    }
}

// On a shared scope the page carries the chooser in its header and the gate
// around its content; a switch on any other chooser moves both.
TEST_F(PaymentMethodLedgerScopeTest, TheChoosersOfAllScreensFollowOneSwitch) {
    // The scope is set before the page is built, so the page opens on a shared ledger without a
    // click on its chip.
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    PaymentMethodManagementScreen screen(*container);
    screen.resize(900, 700);
    screen.show();
    // This chooser has no link to the page except the container, so the page can only learn of its
    // choice through the providers.
    ScopedLedgerDropdownChip statsChooser(*container);
    ASSERT_TRUE(processEventsUntil([&] { return shownNames(screen) == QStringList{"Family card"}; }));
    ASSERT_TRUE(screen.ledgerChip()->chip());
    EXPECT_EQ(screen.ledgerChip()->chip()->label(), "Family");
    EXPECT_TRUE(screen.sharedGate()->isVisible());
    EXPECT_EQ(screen.sharedGate()->view(), SharedLedgerGate::View::ready);

    // Picking g2 here must change the page's cards and the labels of both chips to "Trip".
    statsChooser.choose(QStringLiteral("g2"));
    ASSERT_TRUE(processEventsUntil([&] { return shownNames(screen) == QStringList{"Trip cash"}; }));
    EXPECT_EQ(screen.ledgerChip()->chip()->label(), "Trip");
    EXPECT_EQ(statsChooser.chip()->label(), "Trip");
}

}  // namespace
}  // namespace quillet
