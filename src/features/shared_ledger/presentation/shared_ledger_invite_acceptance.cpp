/*
 * Joins a group by invite code, makes it the selected one, and words the outcome of joining or
 * creating a ledger. The join passes its result through untouched, so the caller hands that same
 * result to the outcome function to get the message.
 */
#include "features/shared_ledger/presentation/shared_ledger_invite_acceptance.h"

#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The code is taken by value because the caller's string may be gone while the coroutine waits; it
// is then moved on, as it isn't needed again.
QCoro::Task<Result<SharedLedgerGroup>> acceptSharedLedgerInvite(ProviderContainer& container, QString inviteCode) {
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    Result<SharedLedgerGroup> joined = co_await repository->acceptInvite(std::move(inviteCode));
    // A refused join leaves the current selection alone. After a successful one the membership
    // already exists, so an exception from the selection reaches the caller in place of the
    // result.
    if (joined.isSuccess()) co_await selectSharedLedgerGroup(container, joined.value().id);
    co_return joined;
}

SharedLedgerOutcome sharedLedgerInviteAcceptOutcome(const Result<SharedLedgerGroup>& result) {
    if (result.isSuccess()) {
        const QString& name = result.value().name;
        return {tr3(name + QStringLiteral(" 별도 가계부에 참여했어요."), name + QStringLiteral(" サブ家計簿に参加しました。"),
                    QStringLiteral("Joined ") + name + QLatin1Char('.')),
                true};
    }
    // Reached only for failures, since a success has returned above. The search is case-sensitive
    // and finds the words anywhere in the message.
    const QString& message = result.message();
    if (message.contains(QLatin1String("group_full"))) return {sharedLedgerFullText(), false};
    if (message.contains(QLatin1String("invite_not_active")))
        return {tr3(QStringLiteral("초대 링크가 만료됐거나 더 이상 유효하지 않아요. 새 초대 링크를 요청해주세요."),
                    QStringLiteral("この招待リンクは期限切れか、無効になっています。新しい招待リンクをリクエストしてください。"),
                    QStringLiteral("This invite link has expired or is no longer valid. Ask for a new invite link.")),
                false};
    return {tr3(QStringLiteral("초대 코드로 참여하지 못했어요."), QStringLiteral("招待コードで参加できませんでした。"),
                QStringLiteral("Could not join with that invite code.")),
            false};
}

// Kept in one place because a refused join and a failed invite both show it.
QString sharedLedgerFullText() {
    return tr3(QStringLiteral("이 별도 가계부는 인원이 가득 찼어요."), QStringLiteral("このサブ家計簿は定員に達しています。"),
               QStringLiteral("This separate ledger is already full."));
}

SharedLedgerOutcome sharedLedgerCreateOutcome(bool created) {
    if (created)
        return {tr3(QStringLiteral("별도 가계부를 만들었어요."), QStringLiteral("サブ家計簿を作成しました。"), QStringLiteral("Separate ledger created.")),
                true};
    return {tr3(QStringLiteral("별도 가계부를 만들지 못했어요."), QStringLiteral("サブ家計簿を作成できませんでした。"),
                QStringLiteral("Could not create the separate ledger.")),
            false};
}

}  // namespace quillet
