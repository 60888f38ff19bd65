#include "core/utils/event_loop_turn.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_selection_store.h"
#include "platform/state/provider_container.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// The signed-in account's user id, and a subscription that evaluates the
// access state again when an event names another user (sign-in, sign-out,
// a switch). Made before any result, so a sign-in while the state says "no
// account" counts too.
std::optional<QString> watchSignedInUser(Ref& ref) {
    std::shared_ptr<AuthRepository> auth;
    try {
        auth = ref.watch(authRepositoryProvider);
    } catch (const std::exception&) {
        return std::nullopt;  // no backend client: nobody can be signed in
    }
    const std::optional<AccountEntity> account = auth->currentAccount();
    const std::optional<QString> userId =
        account && !account->id.isEmpty() ? std::optional<QString>(account->id) : std::nullopt;
    auto* subscription = new QObject;
    ref.onDispose([subscription] { delete subscription; });
    ProviderContainer* container = &ref.container();
    auth->authStateChanges(subscription, [subscription, container, userId](const AuthStateEvent& event) {
        if (event.isError()) return;
        const std::optional<QString> eventUser =
            event.session && !event.session->user.id.isEmpty() ? std::optional<QString>(event.session->user.id) : std::nullopt;
        if (eventUser == userId) return;
        // Queued: the stream replays its latest event while this state is being built.
        // Another account's groups must not stay on screen meanwhile: a watched change.
        QMetaObject::invokeMethod(
            subscription,
            [container] { container->invalidate(sharedLedgerAccessProvider, ProviderContainer::Cause::watchedChange); },
            Qt::QueuedConnection);
    });
    return userId;
}

}  // namespace

const FutureProvider<SharedLedgerAccess> sharedLedgerAccessProvider{
    [](Ref& ref) -> QCoro::Task<SharedLedgerAccess> {
        const std::optional<QString> userId = watchSignedInUser(ref);
        if (!userId) co_return SharedLedgerAccessAccountRequired{};
        const std::shared_ptr<SharedLedgerRepository> repository = ref.watch(sharedLedgerRepositoryProvider);
        ref.watch(sharedLedgerSelectedGroupIdProvider(*userId));
        ProviderContainer& container = ref.container();
        // A choice invalidates the stored choice and then this state, two
        // evaluations in one turn: only the one still current after the turn
        // reads the groups, so the backend sees one read, never two at once.
        auto superseded = std::make_shared<bool>(false);
        ref.onDispose([superseded] { *superseded = true; });
        co_await nextEventLoopTurn();
        if (*superseded) co_return SharedLedgerAccessError{};  // dropped: a newer evaluation answers
        const std::optional<QString> stored = co_await container.future(sharedLedgerSelectedGroupIdProvider(*userId));
        const Result<QList<SharedLedgerGroup>> groups = co_await repository->getActiveGroups(*userId);
        if (groups.isFailure()) co_return SharedLedgerAccessError{};
        if (groups.value().isEmpty()) co_return SharedLedgerAccessSetupRequired{};
        const std::optional<SharedLedgerGroup> selected = resolveSelectedSharedLedgerGroup(groups.value(), stored);
        co_return SharedLedgerAccessReady{groups.value(), selected.value_or(groups.value().first())};
    },
    QStringLiteral("sharedLedgerAccessProvider"), true};

const FutureFamilyProvider<Result<QList<SharedLedgerMember>>, QString> sharedLedgerMembersProvider{
    [](Ref& ref, const QString& groupId) -> QCoro::Task<Result<QList<SharedLedgerMember>>> {
        const std::shared_ptr<SharedLedgerRepository> repository = ref.watch(sharedLedgerRepositoryProvider);
        Result<QList<SharedLedgerMember>> members = co_await repository->getMembers(groupId);
        co_return members;
    },
    QStringLiteral("sharedLedgerMembersProvider"), true};

}  // namespace quillet
