/*
 * Asks the user to confirm a change to one group member, sends the change to the repository and
 * shows how it ended. The three public coroutines differ only in their wording, their repository
 * call and whether the access state is reloaded; each packs these up and waits on
 * confirmMemberAction, which holds the whole sequence. Because the widget behind the question can
 * be destroyed during either wait, that sequence checks it again each time before going on. The
 * screens are not updated directly: a success invalidates providers, and whoever listens to them
 * redraws.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_member_dialogs.h"

#include "base/log.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/confirm_overlay.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quillet {

namespace {

const QString kMemberDialogsTag = QStringLiteral("SharedLedgerMembers");

// Both sentences are built before the question opens, so they keep the language that was current
// at that moment.
struct MemberOutcomeTexts {
    QString success;
    QString failure;
};

using MemberCall = std::function<QCoro::Task<Result<void>>(SharedLedgerRepository&)>;

// Asks, calls, and on a success reloads the members (and, for a transfer, the access).
QCoro::Task<void> confirmMemberAction(QWidget* from, ProviderContainer& container, ConfirmOverlay::Question question, QString groupId,
                                      MemberCall call, MemberOutcomeTexts texts, bool reloadsAccess) {
    // The raw pointer would dangle if the widget were destroyed while the coroutine is suspended;
    // the QPointer turns null instead.
    const QPointer<QWidget> caller(from);
    const bool confirmed = co_await ConfirmOverlay::ask(from, std::move(question));
    // A "no" ends without any message. A widget that vanished after a "yes" also stops here,
    // before the repository is called.
    if (!caller || !confirmed) co_return;
    // The shared pointer stays in the coroutine frame for the whole call, so the repository
    // reference handed to the closure remains valid across the wait even if the provider lets go
    // of its own copy.
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    const Result<void> answered = co_await call(*repository);
    // Past this point the call has already been answered. Without the widget nothing is
    // invalidated and no outcome is shown.
    if (!caller) co_return;
    // The repository's own message goes to the log only; the user sees the prepared failure
    // sentence. Leaving before the invalidations keeps the current rows on screen.
    if (answered.isFailure()) {
        log::warning(kMemberDialogsTag, QStringLiteral("A member action failed: ") + answered.message());
        showSharedLedgerOutcome(caller, {texts.failure, false});
        co_return;
    }
    // The members sheet listens to this provider under the same group id, so this one line is what
    // brings its rows and menus up to date.
    container.invalidate(sharedLedgerMembersProvider(groupId));
    if (reloadsAccess) container.invalidate(sharedLedgerAccessProvider);
    showSharedLedgerOutcome(caller, {texts.success, true});
}

}  // namespace

// `role` is the raw value, "admin" or "member" from the sheet's menu, and goes to updateMemberRole
// unchanged. Only its translated label appears in the question, so the two must not be swapped.
QCoro::Task<void> showUpdateSharedLedgerMemberRoleDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                         SharedLedgerMember member, QString role) {
    const QString name = member.displayName;
    const QString label = SharedLedgerGroupActionTexts::memberRoleLabel(role);
    const QString title = tr3(QStringLiteral("역할 변경"), QStringLiteral("役割を変更"), QStringLiteral("Change role"));
    // Filled by position, so the order of the values matters; `title` is used twice, as the
    // heading and again after the cancel text.
    ConfirmOverlay::Question question{
        QStringLiteral("shared_ledger_member_role_dialog"), title,
        tr3(name + QStringLiteral(" 님의 역할을 ") + label + QStringLiteral("(으)로 변경할까요?"),
            name + QStringLiteral(" さんの役割を ") + label + QStringLiteral(" に変更しますか？"),
            QStringLiteral("Change ") + name + QStringLiteral("'s role to ") + label + QLatin1Char('?')),
        SharedLedgerGroupActionTexts::cancel(), title, AppColors::primary};
    MemberOutcomeTexts texts{tr3(QStringLiteral("멤버 역할을 변경했어요."), QStringLiteral("メンバーの役割を変更しました。"), QStringLiteral("Member role updated.")),
                             tr3(QStringLiteral("멤버 역할을 변경하지 못했어요."), QStringLiteral("メンバーの役割を変更できませんでした。"),
                                 QStringLiteral("Could not update the member role."))};
    const QString userId = member.userId;
    // The closure runs only after the question is answered, so it holds its own copies of the
    // strings and takes the repository as an argument at that time.
    MemberCall call = [groupId, userId, role](SharedLedgerRepository& repository) {
        return repository.updateMemberRole(groupId, userId, role);
    };
    co_await confirmMemberAction(from, container, std::move(question), groupId, std::move(call), std::move(texts), false);
}

// Works like the role change, but the acting user's own standing changes too: the question says
// they stay on as an admin. That is why this is the one action that passes true at the end and has
// the access state reloaded along with the members.
QCoro::Task<void> showTransferSharedLedgerOwnershipDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                          SharedLedgerMember member) {
    const QString name = member.displayName;
    const QString title = tr3(QStringLiteral("소유권 이전"), QStringLiteral("所有権を移譲"), QStringLiteral("Transfer ownership"));
    ConfirmOverlay::Question question{
        QStringLiteral("shared_ledger_member_transfer_dialog"), title,
        tr3(name + QStringLiteral(" 님에게 별도 가계부 소유권을 이전할까요? 이전 후 나는 관리자로 남고, 필요하면 별도 가계부에서 나갈 수 있어요."),
            name + QStringLiteral(" さんにサブ家計簿の所有権を移譲しますか？移譲後、あなたは管理者として残り、必要に応じてサブ家計簿から退出できます。"),
            QStringLiteral("Transfer ownership of this separate ledger to ") + name +
                QStringLiteral("? You will remain an admin and can leave the separate ledger afterward if needed.")),
        SharedLedgerGroupActionTexts::cancel(), title, AppColors::primary};
    MemberOutcomeTexts texts{tr3(QStringLiteral("별도 가계부 소유권을 이전했어요."), QStringLiteral("サブ家計簿の所有権を移譲しました。"),
                                 QStringLiteral("Ownership transferred.")),
                             tr3(QStringLiteral("별도 가계부 소유권을 이전하지 못했어요."), QStringLiteral("サブ家計簿の所有権を移譲できませんでした。"),
                                 QStringLiteral("Could not transfer ownership."))};
    const QString userId = member.userId;
    MemberCall call = [groupId, userId](SharedLedgerRepository& repository) { return repository.transferOwnership(groupId, userId); };
    co_await confirmMemberAction(from, container, std::move(question), groupId, std::move(call), std::move(texts), true);
}

// The same sequence for taking a member out of the group. The question uses the danger colour
// where the other two use the primary one, and a success reloads the member list alone.
QCoro::Task<void> showRemoveSharedLedgerMemberDialog(QWidget* from, ProviderContainer& container, QString groupId,
                                                     SharedLedgerMember member) {
    const QString name = member.displayName;
    const QString title = tr3(QStringLiteral("멤버 연결 해지"), QStringLiteral("メンバー連携を解除"), QStringLiteral("Remove member"));
    ConfirmOverlay::Question question{
        QStringLiteral("shared_ledger_member_remove_dialog"), title,
        tr3(name + QStringLiteral(" 님의 별도 가계부 연결을 해지할까요? 해당 멤버는 더 이상 이 가계부 데이터를 볼 수 없어요."),
            name + QStringLiteral(" さんのサブ家計簿連携を解除しますか？このメンバーは家計簿データを見られなくなります。"),
            QStringLiteral("Remove ") + name + QStringLiteral(" from this separate ledger? They will no longer be able to view this ledger data.")),
        SharedLedgerGroupActionTexts::cancel(), title, AppColors::danger};
    MemberOutcomeTexts texts{tr3(QStringLiteral("멤버 연결을 해지했어요."), QStringLiteral("メンバー連携を解除しました。"), QStringLiteral("Member removed.")),
                             tr3(QStringLiteral("멤버 연결을 해지하지 못했어요."), QStringLiteral("メンバー連携を解除できませんでした。"),
                                 QStringLiteral("Could not remove the member."))};
    const QString userId = member.userId;
    MemberCall call = [groupId, userId](SharedLedgerRepository& repository) { return repository.removeMember(groupId, userId); };
    co_await confirmMemberAction(from, container, std::move(question), groupId, std::move(call), std::move(texts), false);
}

}  // namespace quillet
