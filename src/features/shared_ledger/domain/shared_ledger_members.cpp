#include "features/shared_ledger/domain/shared_ledger_members.h"

#include "features/account/data/auth_repository.h"
#include "platform/backend/auth_session.h"
#include "platform/state/provider_container.h"

namespace quillet {

QString SharedLedgerMember::publicDisplayName() const {
    const QString name = displayName.trimmed();
    if (name.isEmpty()) return userId.size() > 8 ? userId.left(8) + QStringLiteral("…") : userId;
    const qsizetype at = name.indexOf(u'@');
    return at > 0 ? name.left(at) : name;
}

const FutureFamilyProvider<Result<QList<SharedLedgerMember>>, QString> sharedLedgerMembersProvider{
    [](Ref&, const QString&) -> QCoro::Task<Result<QList<SharedLedgerMember>>> {
        co_return Failure(QStringLiteral("Shared ledgers are not available"));
    },
    QStringLiteral("sharedLedgerMembersProvider"), true};

bool canManageSharedLedgerContent(ProviderContainer& container, const QString& groupId, const std::optional<QString>& userId) {
    const AsyncValue<Result<QList<SharedLedgerMember>>> members = container.read(sharedLedgerMembersProvider(groupId));
    if (!members.hasValue() || !members->isSuccess()) return true;
    for (const SharedLedgerMember& member : members->value()) {
        if (userId && member.userId == *userId)
            return member.role == QStringLiteral("owner") || member.role == QStringLiteral("admin");
    }
    return false;
}

std::optional<QString> signedInAccountUserId(ProviderContainer& container) {
    try {
        const std::optional<AuthUser> user = container.read(authRepositoryProvider)->currentUser();
        if (user && !user->id.isEmpty()) return user->id;
    } catch (const std::exception&) {
        // No backend client (tests, or before start-up installed one): nobody is signed in.
    }
    return std::nullopt;
}

}  // namespace quillet
