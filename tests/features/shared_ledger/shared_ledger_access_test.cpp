/*
 * Runs the shared ledger access state through a provider container and checks what a screen would
 * get: account required, setup required, ready with a selected group, or an error. A test switches
 * accounts with signInAs(), which changes a pointer and invalidates the providers that read it;
 * access() then turns the event loop until the state has settled. The chosen group is kept in the
 * preferences under a key for each account, while the scope lives in the container and is lost on
 * restart(). Later tests put choosers, a gate and whole screens over the same container and count
 * the backend reads.
 */
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_selector.h"
#include "features/expense_search/presentation/desktop/desktop_expense_wrapper.h"
#include "features/payment_method/presentation/desktop/payment_method_management_screen.h"
#include "support/file_bytes.h"
#include "core/shell/shell_providers.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/log_capture.h"
#include "support/phone_simulator.h"
#include "support/scoped_language.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The access state as a screen sees it: a container over the development
// backend, one preferences file and the real mirror, signed in as one of
// two accounts (or nobody).
class SharedLedgerAccessTest : public test::DevBackendFixture {
protected:
    void SetUp() override {
        DevBackendFixture::SetUp();
        first = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("first@example.com")));
        second = std::make_unique<test::PhoneSimulator>(signedInClient(QStringLiteral("second@example.com")));
        signedOut = std::shared_ptr<BackendClient>(newClient());
        preferences = std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"));
        restart();
    }
    // The subscription goes before the container it listens in, and the container before the
    // simulators whose clients it uses.
    void TearDown() override {
        watching.cancel();
        container.reset();
    }
    // The shared_ptr shares ownership with an empty one, so it points at the simulator's client
    // without owning it. The simulators therefore have to outlive the container. A null account
    // gives the signed-out client.
    std::shared_ptr<BackendClient> clientOf(test::PhoneSimulator* account) {
        return account ? std::shared_ptr<BackendClient>(std::shared_ptr<void>(), &account->client()) : signedOut;
    }
    // A new container, as a restart of the program makes it.
    void restart() {
        // The old container is destroyed before the new one is built, so the two never exist
        // together. Preferences are taken as they are at this moment, while the client and the
        // auth repository look at account on each build: replacing preferences needs a restart,
        // changing the account just an invalidation.
        watching.cancel();
        container.reset();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            backendClientProvider.overrideWith([this](Ref&) { return clientOf(account); }),
            authRepositoryProvider.overrideWith([this](Ref&) {
                AuthRepository::Dependencies auth;
                // The bare pointer outlasts the temporary shared_ptr it is taken from, since the
                // client belongs to a simulator or is held by signedOut.
                auth.client = clientOf(account).get();
                return std::make_shared<AuthRepository>(auth);
            }),
        });
        // The callback does nothing; the subscription gives the state a watcher, as an open screen
        // would.
        watching = container->listen(sharedLedgerAccessProvider, nullptr, [](const auto&) {});
    }
    // No request is made to sign in here, because the simulators get signed-in clients in SetUp().
    // The pointer changes first, so that the rebuilt providers find the new account; null means
    // signed out.
    void signInAs(test::PhoneSimulator* who) {
        account = who;
        container->invalidate(authRepositoryProvider);
        container->invalidate(backendClientProvider);
    }
    // The settled access state.
    SharedLedgerAccess access() {
        // A value alone is not enough: during a reload the previous one can still be present, so
        // isLoading has to be false too. A failed provider and a five-second timeout both come
        // back as SharedLedgerAccessError, but the timeout also fails the test.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            const AsyncValue<SharedLedgerAccess> value = container->read(sharedLedgerAccessProvider);
            if (!value.isLoading && (value.hasValue() || value.hasError())) {
                if (value.hasError()) return SharedLedgerAccessError{};
                return *value;
            }
        }
        ADD_FAILURE() << "the access state did not settle";
        return SharedLedgerAccessError{};
    }
    QString selectedOf(const SharedLedgerAccess& state) {
        const auto* ready = std::get_if<SharedLedgerAccessReady>(&state);
        return ready ? ready->selectedGroup.name : QStringLiteral("<not ready>");
    }
    QString stored(test::PhoneSimulator& who) {
        return preferences->stringValue(SharedLedgerSelectionStore::keyFor(who.userId()), QStringLiteral("<none>"));
    }
    // Needs a ready state: std::get throws on any other. An unknown name gives an empty id.
    QString idOf(const SharedLedgerAccess& state, const QString& name) {
        for (const SharedLedgerGroup& group : std::get<SharedLedgerAccessReady>(state).groups)
            if (group.name == name) return group.id;
        return {};
    }

    // Declared first and so destroyed last, because the preferences file lies in its folder.
    test::DatabaseTestEnv env;
    std::unique_ptr<test::PhoneSimulator> first;
    std::unique_ptr<test::PhoneSimulator> second;
    std::shared_ptr<BackendClient> signedOut;
    test::PhoneSimulator* account = nullptr;
    std::shared_ptr<Preferences> preferences;
    std::unique_ptr<ProviderContainer> container;
    Subscription watching;
};

TEST_F(SharedLedgerAccessTest, TheStateFollowsTheAccountItsGroupsAndItsStoredChoice) {
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessAccountRequired>(access()));

    signInAs(first.get());
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessSetupRequired>(access()));

    const QString home = await(first->createSharedGroup(QStringLiteral("Home")));
    await(first->createSharedGroup(QStringLiteral("Trip")));
    // The groups were made outside the container, which hears nothing of it and has to be told to
    // evaluate again.
    container->invalidate(sharedLedgerAccessProvider);
    SharedLedgerAccess state = access();
    ASSERT_TRUE(std::holds_alternative<SharedLedgerAccessReady>(state));
    EXPECT_EQ(std::get<SharedLedgerAccessReady>(state).groups.size(), 2);
    EXPECT_EQ(selectedOf(state), "Trip");  // no choice: the most recently updated

    struct Case {
        QString storedValue;
        QString selected;
    };
    // A padded id still matches after trimming; an id that fits no group and a blank one both fall
    // back to "Trip".
    const Case cases[] = {{QStringLiteral("  ") + home + QStringLiteral(" "), QStringLiteral("Home")},
                          {QStringLiteral("gone-group"), QStringLiteral("Trip")},
                          {QStringLiteral("   "), QStringLiteral("Trip")}};
    for (const Case& c : cases) {
        preferences->setString(SharedLedgerSelectionStore::keyFor(first->userId()), c.storedValue);
        // The preference was written behind the provider's back. Invalidating the stored choice is
        // enough, since the access state follows from it.
        container->invalidate(sharedLedgerSelectedGroupIdProvider);
        EXPECT_EQ(selectedOf(access()), c.selected) << c.storedValue.toStdString();
        EXPECT_EQ(stored(*first), c.storedValue) << "the stored choice stays as it was";
    }

    // The second account reads its own key and leaves the first one's alone.
    preferences->setString(SharedLedgerSelectionStore::keyFor(first->userId()), home);
    const QString club = await(second->createSharedGroup(QStringLiteral("Club")));
    // Made after "Club", so that the fallback would pick this group; "Club" can then come only
    // from the stored choice.
    await(second->createSharedGroup(QStringLiteral("Office")));
    preferences->setString(SharedLedgerSelectionStore::keyFor(second->userId()), club);
    signInAs(second.get());
    EXPECT_EQ(selectedOf(access()), "Club");
    EXPECT_EQ(stored(*first), home);

    // Unreachable: an error, and a shared choice stays shared.
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    const int fault = backend().faults().inject({devbackend::FaultKind::dropConnection, {}, QStringLiteral("/rest/v1/shared_groups")});
    container->invalidate(sharedLedgerAccessProvider);
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessError>(access()));
    const Subscription scope = container->listen(effectiveLedgerScopeProvider, nullptr, [](const auto&) {});
    EXPECT_EQ(container->read(effectiveLedgerScopeProvider), LedgerScope::shared);
    backend().faults().remove(fault);
}

TEST_F(SharedLedgerAccessTest, ASignOutSeenOnTheAuthenticationStreamEvaluatesTheStateAgain) {
    await(first->createSharedGroup(QStringLiteral("Home")));
    signInAs(first.get());
    ASSERT_TRUE(std::holds_alternative<SharedLedgerAccessReady>(access()));
    // Nothing is invalidated by hand here, and account still points at the first simulator: the
    // change has to arrive through the client's own sign-out.
    await(first->client().auth().signOut());
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessAccountRequired>(access()));
}

TEST_F(SharedLedgerAccessTest, TheChipsChoiceIsStoredAndKeptAcrossARestart) {
    await(first->createSharedGroup(QStringLiteral("Home")));
    await(first->createSharedGroup(QStringLiteral("Trip")));
    signInAs(first.get());
    const SharedLedgerAccess before = access();
    ASSERT_EQ(selectedOf(before), "Trip");
    {
        // The chip lives in its own block because it refers to the container, which restart()
        // destroys below.
        ScopedLedgerDropdownChip chip(*container);
        QCoreApplication::processEvents();
        QStringList names;
        ASSERT_TRUE(chip.chip());
        for (const QAction* action : chip.chip()->menu()->actions()) names << action->text();
        EXPECT_EQ(names, (QStringList{LedgerDropdownChip::personalLedgerName(), "Trip", "Home"}));
        chip.choose(idOf(before, QStringLiteral("Home")));
        EXPECT_EQ(container->read(ledgerScopeProvider), LedgerScope::shared);
        EXPECT_EQ(selectedOf(access()), "Home");
        EXPECT_TRUE(test::processEventsUntil([&] { return chip.chip()->label() == QStringLiteral("Home"); }));
    }
    EXPECT_EQ(stored(*first), idOf(before, QStringLiteral("Home")));
    // The new container gets the same Preferences object, so the group is remembered, while the
    // scope was held by the old container and is gone.
    restart();
    EXPECT_EQ(selectedOf(access()), "Home");
    EXPECT_EQ(container->read(ledgerScopeProvider), LedgerScope::personal);  // the scope starts personal again

    // Selecting while signed out stores nothing but evaluates the state again.
    signInAs(nullptr);
    await(selectSharedLedgerGroup(*container, idOf(before, QStringLiteral("Trip"))));
    EXPECT_TRUE(std::holds_alternative<SharedLedgerAccessAccountRequired>(access()));
    EXPECT_EQ(stored(*first), idOf(before, QStringLiteral("Home")));
}

TEST_F(SharedLedgerAccessTest, AChoiceThatCannotBeStoredIsLoggedAndTheScopeStillSwitches) {
    const QString home = await(first->createSharedGroup(QStringLiteral("Home")));
    // Folders cannot be made under /proc on Linux, so writing fails. The restart hands the new
    // object to a container, and choose() then has to report the failure without giving up the
    // switch to shared.
    preferences = std::make_shared<Preferences>(QStringLiteral("/proc/no-such-folder/prefs.json"));
    restart();
    signInAs(first.get());
    ASSERT_TRUE(std::holds_alternative<SharedLedgerAccessReady>(access()));
    test::LogCapture log;
    ScopedLedgerDropdownChip chip(*container);
    chip.choose(home);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.contains(QStringLiteral("[LedgerDropdown] select group persist failed: "))) << log.lines().join('\n').toStdString();
    EXPECT_EQ(container->read(ledgerScopeProvider), LedgerScope::shared);
}

TEST_F(SharedLedgerAccessTest, TheSelectionStoreTrimsAndRemovesBlankChoices) {
    SharedLedgerSelectionStore store(preferences);
    EXPECT_EQ(SharedLedgerSelectionStore::keyFor(QStringLiteral(" u1 ")), "shared_ledger_selected_group_id.u1");
    store.selectGroup(QStringLiteral(" g1 "), QStringLiteral("u1"));
    EXPECT_EQ(store.loadSelectedGroupId(QStringLiteral("u1")), "g1");
    // A blank choice removes the key and is not stored as text, so a later load finds nothing, the
    // same as for an account that never chose.
    store.selectGroup(QStringLiteral("  "), QStringLiteral("u1"));
    EXPECT_FALSE(preferences->contains(SharedLedgerSelectionStore::keyFor(QStringLiteral("u1"))));
    EXPECT_EQ(store.loadSelectedGroupId(QStringLiteral("u1")), std::nullopt);
}

TEST_F(SharedLedgerAccessTest, ForgettingTheChoiceFallsBackToTheFirstRemainingGroup) {
    const QString home = await(first->createSharedGroup(QStringLiteral("Home")));
    await(first->createSharedGroup(QStringLiteral("Trip")));
    signInAs(first.get());
    preferences->setString(SharedLedgerSelectionStore::keyFor(first->userId()), home);
    container->invalidate(sharedLedgerSelectedGroupIdProvider);
    ASSERT_EQ(selectedOf(access()), "Home");
    // Counted once the state has settled; a read still under way would otherwise pass for one
    // caused by clearing.
    const int reads = backend().requestLog().count("GET", QStringLiteral("/rest/v1/shared_groups"));
    await(clearSelectedSharedLedgerGroup(*container, first->userId()));
    EXPECT_FALSE(preferences->contains(SharedLedgerSelectionStore::keyFor(first->userId())));
    EXPECT_EQ(selectedOf(access()), "Trip");
    EXPECT_EQ(backend().requestLog().count("GET", QStringLiteral("/rest/v1/shared_groups")), reads + 1);
}

// Every screen with a chooser or a gate watches the one access state: a
// switch (which invalidates the stored choice and the state in one turn)
// evaluates it once, with one read of the groups, not two overlapping ones.
TEST_F(SharedLedgerAccessTest, OneGroupsReadPerEvaluationWhateverWatchesIt) {
    await(first->createSharedGroup(QStringLiteral("Home")));
    const QString trip = await(first->createSharedGroup(QStringLiteral("Trip")));
    signInAs(first.get());
    ASSERT_EQ(selectedOf(access()), "Trip");
    DesktopExpenseWrapper tab(*container);
    tab.resize(1000, 700);
    tab.show();
    PaymentMethodManagementScreen methods(*container);
    methods.show();
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    // Waits for the gate to be ready, so that the groups read made for the opening screens is over
    // before the count is taken.
    ASSERT_TRUE(test::processEventsUntil([&] { return tab.sharedGate() && tab.sharedGate()->view() == SharedLedgerGate::View::ready; }));
    const auto reads = [&] { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/shared_groups")); };
    const int before = reads();
    const QString home = idOf(access(), QStringLiteral("Home"));
    tab.ledgerChooser()->choose(home);  // stores the choice and evaluates the access again
    EXPECT_EQ(selectedOf(access()), "Home");
    // The second screen has to follow the choice made on the first, and does so from the same
    // single read.
    ASSERT_TRUE(test::processEventsUntil([&] { return methods.ledgerChip()->chip() && methods.ledgerChip()->chip()->label() == "Home"; }));
    EXPECT_EQ(reads(), before + 1);
    container->invalidate(sharedLedgerAccessProvider);
    access();
    EXPECT_EQ(reads(), before + 2);
    Q_UNUSED(trip)
}

TEST_F(SharedLedgerAccessTest, TheSelectorWritesNothingForTheSelectedGroup) {
    await(first->createSharedGroup(QStringLiteral("Home")));
    await(first->createSharedGroup(QStringLiteral("Trip")));
    signInAs(first.get());
    const SharedLedgerAccess state = access();
    preferences->setString(QStringLiteral("selected_currency"), QStringLiteral("KRW"));  // the file exists
    const QString file = env.folder() + QStringLiteral("/prefs.json");
    // "Trip" is selected as the fallback and was never stored. Comparing the whole file shows that
    // clicking it does not write it as a choice either.
    const QByteArray before = test::bytesOf(file);
    SharedLedgerGroupSelector selector(*container, std::get<SharedLedgerAccessReady>(state), [] {});
    auto* selected = selector.findChild<QAbstractButton*>(QStringLiteral("shared_ledger_group_chip_") + idOf(state, QStringLiteral("Trip")));
    ASSERT_TRUE(selected);
    selected->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::bytesOf(file), before);
    // The counter-check: a group that is not selected does get stored by the same kind of click.
    selector.findChild<QAbstractButton*>(QStringLiteral("shared_ledger_group_chip_") + idOf(state, QStringLiteral("Home")))->click();
    EXPECT_EQ(selectedOf(access()), "Home");
    EXPECT_EQ(stored(*first), idOf(state, QStringLiteral("Home")));
}

TEST_F(SharedLedgerAccessTest, LeavingTheLastGroupTakesTheChooserAwayAndTheScopeBackToPersonal) {
    const QString home = await(second->createSharedGroup(QStringLiteral("Home")));
    // The first account joins by invitation and has no other group, so its removal below leaves it
    // with none.
    await(first->acceptSharedInvite(await(second->createSharedInvite(home))));
    signInAs(first.get());
    ASSERT_TRUE(std::holds_alternative<SharedLedgerAccessReady>(access()));
    ScopedLedgerDropdownChip chooser(*container);
    container->setState(ledgerScopeProvider, LedgerScope::shared);
    ASSERT_TRUE(chooser.chip());
    std::optional<LedgerScope> scopeWhenGone;
    // Notes the scope at the moment the state turns to setup required. Loading states are skipped,
    // as they can still carry the old value.
    const Subscription seen = container->listen(sharedLedgerAccessProvider, &chooser, [&](const AsyncValue<SharedLedgerAccess>& value) {
        if (value.hasValue() && !value.isLoading && std::holds_alternative<SharedLedgerAccessSetupRequired>(*value))
            scopeWhenGone = container->read(ledgerScopeProvider);
    });
    await(second->removeSharedMember(home, first->userId()));
    container->invalidate(sharedLedgerAccessProvider);
    ASSERT_TRUE(test::processEventsUntil([&] { return scopeWhenGone.has_value(); }));
    EXPECT_EQ(*scopeWhenGone, LedgerScope::shared);  // not while the chooser renders
    EXPECT_EQ(chooser.chip(), nullptr);
    // The scope changes in a later turn of the event loop, hence the wait.
    EXPECT_TRUE(test::processEventsUntil([&] { return container->read(ledgerScopeProvider) == LedgerScope::personal; }));
}

}  // namespace
}  // namespace quillet
