#pragma once

#include "app/navigator/desktop_navigator.h"
#include "app/navigator/desktop_screen_registry.h"
#include "core/shell/shell_providers.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_detail_screen.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_action_tile.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/prefs/preferences.h"
#include "platform/state/provider_container.h"
#include "shared_ledger_groups.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QPushButton>

namespace quillet::test {

// One group, "Family & Co  Trip", on the development backend with its owner,
// an admin and a plain member, each a separate account. `viewAs` opens the
// application's side for one of them: a container signed in as that account
// over the real repository, mirror and preferences, and a window navigator
// that builds the detail page through the application's screen registry and
// blank pages for everything else.
class SharedLedgerDetailFixture : public DevBackendFixture {
protected:
    static inline const QString kGroupName = QStringLiteral("Family & Co  Trip");
    static inline const QString kMembersTable = QStringLiteral("shared_group_members");

    void SetUp() override {
        DevBackendFixture::SetUp();
        owner = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("owner@example.com")));
        admin = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("admin@example.com")));
        member = std::make_unique<PhoneSimulator>(signedInClient(QStringLiteral("member@example.com")));
        groupId = await(owner->createSharedGroup(kGroupName));
        join(*admin, groupId);
        join(*member, groupId);
        await(owner->client().rpc(QStringLiteral("update_shared_ledger_member_role_v1"),
                                  Json{{"p_group_id", toStd(groupId)}, {"p_member_user_id", toStd(admin->userId())}, {"p_role", "admin"}}));
        preferences = std::make_shared<Preferences>(env.folder() + QStringLiteral("/prefs.json"));
    }
    void TearDown() override { closeView(); }

    void join(PhoneSimulator& who, const QString& group) { await(who.acceptSharedInvite(await(owner->createSharedInvite(group)))); }

    void viewAs(PhoneSimulator& who) {
        closeView();
        viewer = &who;
        BackendClient* client = &who.client();
        std::vector<Override> overrides = extraOverrides;
        for (Override& added : std::vector<Override>{
            sharedPreferencesProvider.overrideWithValue(preferences),
            backendClientProvider.overrideWith([client](Ref&) { return std::shared_ptr<BackendClient>(std::shared_ptr<void>(), client); }),
            authRepositoryProvider.overrideWith([client](Ref&) {
                AuthRepository::Dependencies auth;
                auth.client = client;
                return std::make_shared<AuthRepository>(auth);
            }),
        })
            overrides.push_back(std::move(added));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The detail page as the application's registry builds it.
        const ScreenFactory registry = DesktopScreenRegistry().factory();
        navigator = std::make_unique<DesktopNavigator>(*container, [registry](const PageContext& context) -> QWidget* {
            if (context.page.screen == QLatin1String("SharedLedgerDetailScreen")) return registry(context);
            return new QWidget;
        });
        navigator->resize(760, 820);
        navigator->show();
        navigator->go(QStringLiteral("/"));
    }
    void closeView() {
        navigator.reset();
        container.reset();
    }

    // Pushes the detail page of `group` and waits until it shows something else than its first progress ring.
    SharedLedgerDetailScreen* openDetail(const QString& group) {
        navigator->push(QStringLiteral("/settings/shared-ledger/detail?groupId=") + group);
        auto* screen = dynamic_cast<SharedLedgerDetailScreen*>(navigator->topScreen());
        if (screen) processEventsUntil([&] { return screen->body() != SharedLedgerDetailScreen::Body::progress; });
        return screen;
    }
    SharedLedgerDetailScreen* detailOnTop() const { return dynamic_cast<SharedLedgerDetailScreen*>(navigator->topScreen()); }
    // Waits until the page shows the member list's standing (the list loaded).
    bool membersLoaded() {
        return processEventsUntil([&] {
            return container->read(sharedLedgerMembersProvider(groupId)).hasValue() &&
                   !container->read(sharedLedgerMembersProvider(groupId)).isLoading;
        });
    }
    // The access state once it has settled.
    SharedLedgerAccess settledAccess() {
        // Watched while it settles: an unwatched value is released before it arrives.
        Subscription watching = container->listen(sharedLedgerAccessProvider, nullptr, [](const auto&) {});
        processEventsUntil([&] {
            const AsyncValue<SharedLedgerAccess> access = container->read(sharedLedgerAccessProvider);
            return access.hasValue() && !access.isLoading;
        });
        return *container->read(sharedLedgerAccessProvider);
    }
    void tap(SharedLedgerDetailScreen& screen, const QString& tile) {
        SharedLedgerActionTile* found = screen.tile(tile);
        if (!found) {
            ADD_FAILURE() << "no tile " << tile.toStdString();
            return;
        }
        found->click();
    }
    QWidget* window() const { return navigator->window(); }
    QString snackText() const { return SnackMessage::of(window())->text(); }
    bool snackIs(const QColor& colour) const { return SnackMessage::of(window())->styleSheet().contains(colour.name()); }
    QWidget* overlay(const QString& name) const {
        QWidget* found = window()->findChild<QWidget*>(name);
        return found && found->isVisible() ? found : nullptr;
    }
    // Answers the question overlay of that name; false when it never showed.
    bool answer(const QString& overlayName, bool yes, QWidget* host = nullptr) {
        QWidget* shown = nullptr;
        QWidget* in = host ? host : window();
        if (!processEventsUntil([&] { return (shown = in->findChild<QWidget*>(overlayName)) && shown->isVisible(); })) return false;
        shown->findChild<QPushButton*>(yes ? QStringLiteral("confirm_accept") : QStringLiteral("confirm_cancel"))->click();
        return true;
    }
    int posts(const QString& procedure) { return backend().requestLog().count("POST", QStringLiteral("/rest/v1/rpc/") + procedure); }
    int groupReads() { return backend().requestLog().count("GET", QStringLiteral("/rest/v1/shared_groups")); }
    QString storedChoice(const PhoneSimulator& who) const {
        return preferences->stringValue(SharedLedgerSelectionStore::keyFor(who.userId()), QStringLiteral("<none>"));
    }
    // Gives a member's row another role word behind the procedures' back.
    void setRoleWord(const PhoneSimulator& who, const QString& role) {
        for (Json row : backend().rows(kMembersTable))
            if (jsonString(row.value("group_id", Json())) == groupId && jsonString(row.value("user_id", Json())) == who.userId()) {
                row["role"] = toStd(role);
                backend().writeRow(kMembersTable, row);
            }
        devbackend::SharedLedgerGroups::of(backend()).forgetRoles();
    }

    DatabaseTestEnv env;
    std::unique_ptr<PhoneSimulator> owner;
    std::unique_ptr<PhoneSimulator> admin;
    std::unique_ptr<PhoneSimulator> member;
    QString groupId;
    std::shared_ptr<Preferences> preferences;
    PhoneSimulator* viewer = nullptr;
    std::vector<Override> extraOverrides;  // added to every view's container
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DesktopNavigator> navigator;
};

}  // namespace quillet::test
