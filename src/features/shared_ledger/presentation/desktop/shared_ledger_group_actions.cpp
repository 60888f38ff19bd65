/*
 * Carries out the actions on a whole group: leave or delete, claim ownership, and rename. Each
 * coroutine guards the screen with a QPointer, asks through an overlay or a text dialog, makes one
 * repository call and tells the outcome through showSharedLedgerOutcome. The group is taken by
 * value, so the frame holds its own copy while the page behind the dialog may be rebuilt. Changes
 * reach the rest of the app through sharedLedgerAccessProvider, whose invalidation makes the
 * listening screens read fresh groups.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_group_actions.h"

#include "base/log.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/domain/shared_ledger_members.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_text_input_dialog.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/confirm_overlay.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace Texts = SharedLedgerGroupActionTexts;

namespace {

const QString kGroupActionsTag = QStringLiteral("SharedLedgerDetail");

}  // namespace

// One routine serves both actions, since they differ just in their wording and in the repository
// call. `owner` decides both.
QCoro::Task<void> showLeaveOrDeleteSharedLedgerDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group) {
    const QPointer<QWidget> from(screen);
    const std::optional<QString> userId = signedInAccountUserId(container);
    // With nobody signed in the optional is empty and `owner` is false, so the routine takes the
    // leave path. The value is fixed before the question is shown, so the text the user confirmed
    // and the call made afterwards agree even if the account changes meanwhile.
    const bool owner = userId && *userId == group.ownerUserId;
    // `texts.title` serves twice below, as the heading and as the label of the confirm button, so
    // both name the same action.
    const Texts::LeaveOrDelete texts = Texts::leaveOrDelete(owner, group.name);
    // Built before the wait: g++ 12 destroys temporaries of an awaited call twice.
    ConfirmOverlay::Question question{owner ? QStringLiteral("shared_ledger_delete_dialog") : QStringLiteral("shared_ledger_leave_dialog"),
                                      texts.title,
                                      texts.question,
                                      Texts::cancel(),
                                      texts.title,
                                      AppColors::danger,
                                      ConfirmOverlay::Note{owner ? QStringLiteral("warning_amber") : QStringLiteral("info_outline"),
                                                           texts.note, owner ? AppColors::danger : AppColors::primary}};
    const bool confirmed = co_await ConfirmOverlay::ask(screen, std::move(question));
    // Checked before the repository is read, so a refusal or a vanished screen sends nothing.
    if (!from || !confirmed) co_return;
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    // An empty failure as a starting value, because the two branches assign the answer; one of
    // them always replaces it before it is read.
    Result<void> answered = Failure(QString());
    if (owner)
        answered = co_await repository->deleteGroup(group.id);
    else
        answered = co_await repository->leaveGroup(group.id);
    if (!from) co_return;
    // On failure the stored choice and the access state stay untouched, as the group is still
    // there for this account.
    if (answered.isFailure()) {
        log::warning(kGroupActionsTag, (owner ? QStringLiteral("Deleting") : QStringLiteral("Leaving")) +
                                           QStringLiteral(" a separate ledger failed: ") + answered.message());
        showSharedLedgerOutcome(from, {texts.failure, false});
        co_return;
    }
    // The account is read again rather than reusing `userId`, because the question and the backend
    // call both took time and the choice to forget is the one of the account signed in now.
    if (const std::optional<QString> account = signedInAccountUserId(container)) {
        // A failure in here is logged and not told to the user: the delete or leave itself has
        // succeeded, so the success message still follows.
        try {
            co_await clearSelectedSharedLedgerGroup(container, *account);
        } catch (const std::exception& error) {
            // The group is gone on the backend; a stale choice gives way to the first group.
            log::error(kGroupActionsTag, QStringLiteral("Forgetting the stored choice failed: ") + messageOf(error));
            container.invalidate(sharedLedgerAccessProvider);
        }
    } else {
        // Without an account there is no stored choice to clear, so the access state is made to
        // evaluate again directly.
        container.invalidate(sharedLedgerAccessProvider);
    }
    // Clearing the choice was another wait, so the screen is tested once more before its window is
    // used for the message.
    if (!from) co_return;
    showSharedLedgerOutcome(from, {texts.success, true});
}

QCoro::Task<void> showClaimSharedLedgerOwnershipDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group) {
    const QPointer<QWidget> from(screen);
    // A named local moved into the call, for the same compiler reason as in the leave or delete
    // routine. No note is given, as claiming removes nothing.
    ConfirmOverlay::Question question{QStringLiteral("shared_ledger_claim_dialog"), Texts::claimTitle(), Texts::claimQuestion(group.name),
                                      Texts::cancel(), Texts::claimTitle(), AppColors::primary};
    const bool confirmed = co_await ConfirmOverlay::ask(screen, std::move(question));
    if (!from || !confirmed) co_return;
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    const Result<void> answered = co_await repository->claimOwnership(group.id);
    if (!from) co_return;
    // The access state is refreshed on success alone; a refusal has changed nothing and is logged
    // with the backend's reason. Both cases reach the message below, whose text is chosen from the
    // result.
    if (answered.isSuccess())
        container.invalidate(sharedLedgerAccessProvider);
    else
        log::warning(kGroupActionsTag, QStringLiteral("Claiming ownership failed: ") + answered.message());
    showSharedLedgerOutcome(from, Texts::claimOutcome(answered));
}

QCoro::Task<void> showRenameSharedLedgerDialog(QWidget* screen, ProviderContainer& container, SharedLedgerGroup group) {
    const QPointer<QWidget> from(screen);
    // This `Texts` is the dialog's own struct, while the unqualified `Texts::` in this routine is
    // the namespace alias for the group action wording.
    SharedLedgerTextInputDialog::Texts texts;
    texts.title = tr3(QStringLiteral("별도 가계부 이름 변경"), QStringLiteral("サブ家計簿の名前を変更"), QStringLiteral("Rename separate ledger"));
    texts.label = tr3(QStringLiteral("별도 가계부 이름"), QStringLiteral("サブ家計簿名"), QStringLiteral("Separate ledger name"));
    texts.cancelLabel = Texts::cancel();
    texts.confirmLabel = tr3(QStringLiteral("이름 변경"), QStringLiteral("名前を変更"), QStringLiteral("Rename"));
    texts.initialText = group.name;
    // Takes the limit from the repository, so the input field and the data layer share one number.
    texts.maxLength = SharedLedgerRepository::kMaxNameLength;
    QWidget* window = screen ? screen->window() : nullptr;
    const std::optional<QString> typed = co_await SharedLedgerTextInputDialog::ask(window, texts);
    // An empty optional is a cancelled dialog, which differs from a confirmed but blank text; that
    // case is handled after trimming.
    if (!from || !typed) co_return;
    const QString name = typed->trimmed();
    // Compared after trimming, so with the group named "Trip", typing "Trip " counts as unchanged.
    // The comparison is with the name copied when the routine started.
    if (name.isEmpty() || name == group.name) co_return;
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    const Result<void> answered = co_await repository->renameGroup(group.id, name);
    if (!from) co_return;
    // A successful rename re-evaluates the access state so that listening screens pick up the new
    // name; after a failure the old name still holds and nothing needs reloading.
    if (answered.isSuccess())
        container.invalidate(sharedLedgerAccessProvider);
    else
        log::warning(kGroupActionsTag, QStringLiteral("Renaming a separate ledger failed: ") + answered.message());
    showSharedLedgerOutcome(from, Texts::renameOutcome(answered));
}

}  // namespace quillet
