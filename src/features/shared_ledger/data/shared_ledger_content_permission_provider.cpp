/*
 * Decides whether the signed-in user may manage a group's content, first by ownership in the
 * access state, then by the user's role in the member list. Both are watched, so the answer is
 * worked out again when either changes. While the members are loading, after they failed to load,
 * or when no entry is the current user, the answer is true; false needs a known role that is
 * neither owner nor admin.
 */
#include "features/shared_ledger/domain/shared_ledger_content_permission.h"

#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

std::optional<QString> watchedAccountUserId(Ref& ref) {
    try {
        const std::optional<AccountEntity> account = ref.watch(authRepositoryProvider)->currentAccount();
        // An account with an empty id counts as no account, so it can never match a group's empty
        // owner id.
        if (account && !account->id.isEmpty()) return account->id;
    } catch (const std::exception&) {
        // No backend client: nobody is signed in.
    }
    return std::nullopt;
}

bool managesAsRole(const QString& role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin");
}

}  // namespace

const ValueFamilyProvider<bool, QString> canManageSharedLedgerContentProvider{
    [](Ref& ref, const QString& groupId) {
        const std::optional<QString> userId = watchedAccountUserId(ref);
        const AsyncValue<SharedLedgerAccess> access = ref.watch(sharedLedgerAccessProvider);
        if (userId && access.hasValue())
            if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access))
                if (const SharedLedgerGroup* group = ready->group(groupId); group && group->ownerUserId == *userId)
                    return true;
        // Reached only when ownership did not settle the answer, so an owner's check does not
        // depend on the member list.
        const AsyncValue<Result<QList<SharedLedgerMember>>> members = ref.watch(sharedLedgerMembersProvider(groupId));
        // Two layers can lack a list: the async value before the load ends, and the result inside
        // it when the load failed.
        if (!members.hasValue() || !members->isSuccess()) return true;
        for (const SharedLedgerMember& member : members->value())
            if (member.isCurrentUser) return managesAsRole(member.role);
        return true;
    },
    QStringLiteral("canManageSharedLedgerContentProvider"), true};

bool canManageSharedLedgerContent(ProviderContainer& container, const QString& groupId) {
    return container.read(canManageSharedLedgerContentProvider(groupId));
}

}  // namespace quillet
