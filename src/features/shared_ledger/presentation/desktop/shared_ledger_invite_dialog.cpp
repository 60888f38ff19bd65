/*
 * Obtains an invite code for a group and shows it in a modal dialog, from which it can be copied
 * or shared. showCreateSharedLedgerInviteDialog calls the backend first and builds the dialog once
 * a code exists, so the dialog itself has no loading or error state. Copying is synchronous with a
 * delayed message, while sharing is a coroutine started from the button and detached. The dialog
 * keeps its own copy of the invite and a reference to the container, which has to outlive it.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_invite_dialog.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/share/share_position_origin.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"
#include "features/shared_ledger/presentation/shared_ledger_group_action_texts.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/plain_label.h"
#include "widgets/share_sheet.h"
#include "widgets/sheet_frame.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kInviteDialogTag = QStringLiteral("SharedLedgerInvite");

}  // namespace

// Builds the whole dialog at once; the invite does not change afterwards. `_share` is kept as a
// member because share() needs its position later.
SharedLedgerInviteDialog::SharedLedgerInviteDialog(ProviderContainer& container, SharedLedgerInvite invite, QWidget* parent)
    : QDialog(parent), _container(container), _invite(std::move(invite)) {
    setObjectName(QStringLiteral("shared_ledger_invite_dialog"));
    const QString title =
        tr3(QStringLiteral("별도 가계부 초대 코드"), QStringLiteral("サブ家計簿の招待コード"), QStringLiteral("Separate ledger invite code"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(400);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(title, QStringLiteral("shared_ledger_invite_title"), this, 17, QFont::DemiBold));
    layout->addWidget(mutedLabel(tr3(QStringLiteral("아래 코드를 함께 쓸 사람에게 보내주세요. 7일 동안 한 번만 사용할 수 있어요."),
                                     QStringLiteral("一緒に使う相手にこのコードを送ってください。7日以内に1回だけ使えます。"),
                                     QStringLiteral("Send this code to someone you want to share with. It can be used once within 7 days.")),
                                 QStringLiteral("shared_ledger_invite_text"), this));
    // Reads the member, not the parameter: `invite` was moved from in the initialiser list and can
    // no longer be relied on.
    _code = plainLabel(_invite.inviteCode, QStringLiteral("shared_ledger_invite_code"), this, 28, QFont::ExtraBold);
    // font() gives a read-only view of the label's font, so the spacing is set on a copy that is
    // then put back. This keeps the size and weight chosen above.
    QFont codeFont = _code->font();
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    _code->setFont(codeFont);
    _code->setAlignment(Qt::AlignCenter);
    // Lets the code be selected by hand as well, so copying does not depend on the button.
    _code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addSpacing(4);
    layout->addWidget(_code);
    layout->addSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* copy = new QPushButton(tr3(QStringLiteral("복사"), QStringLiteral("コピー"), QStringLiteral("Copy")), this);
    copy->setObjectName(QStringLiteral("shared_ledger_invite_copy"));
    copy->setProperty("flat", true);
    // Push buttons in a QDialog are auto-default, so a focused one would take over the Enter key.
    // Turning this off for Copy and Share leaves OK as the default button.
    copy->setAutoDefault(false);
    _share = new QPushButton(tr3(QStringLiteral("공유하기"), QStringLiteral("共有"), QStringLiteral("Share")), this);
    _share->setObjectName(QStringLiteral("shared_ledger_invite_share"));
    _share->setProperty("flat", true);
    _share->setAutoDefault(false);
    auto* ok = new QPushButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("shared_ledger_invite_ok"));
    ok->setDefault(true);
    buttons->addWidget(copy);
    buttons->addWidget(_share);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, &SharedLedgerInviteDialog::copyCode);
    // share() returns a task that nobody here can await, so it is handed to fireAndForget with
    // this dialog's log tag.
    connect(_share, &QPushButton::clicked, this, [this] { fireAndForget(share(), kInviteDialogTag); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void SharedLedgerInviteDialog::copyCode() {
    // The clipboard is filled at once, before the message is scheduled, so the code is there even
    // if the dialog closes immediately afterwards.
    QApplication::clipboard()->setText(_invite.inviteCode);
    // The timer's context is the application, not the dialog, so the callback still runs after the
    // dialog has been destroyed. The guarded pointer is what makes it stop in that case.
    const QPointer<SharedLedgerInviteDialog> self(this);
    QTimer::singleShot(0, QCoreApplication::instance(), [self] {
        if (!self || !self->isVisible()) return;
        // The message goes on the window behind the dialog; a dialog without a parent shows it on
        // itself.
        QWidget* area = self->parentWidget() ? self->parentWidget()->window() : self.data();
        SnackMessage::of(area)->showMessage(
            tr3(QStringLiteral("초대 코드를 복사했어요."), QStringLiteral("招待コードをコピーしました。"), QStringLiteral("Invite code copied.")));
    });
}

QCoro::Task<void> SharedLedgerInviteDialog::share() {
    const std::shared_ptr<ShareSheet> sheet = _container.read(shareSheetProvider);
    // The Share button's rectangle in dialog coordinates. A button of 80 by 32 whose corner lies
    // at (90, 200) in the dialog gives the rectangle (90, 200, 80, 32), whatever layouts lie
    // between.
    const QRectF anchor(QPointF(_share->mapTo(this, QPoint(0, 0))), QSizeF(_share->size()));
    // An invisible button has no useful position, for instance when share() is called before the
    // dialog is shown. It then passes no anchor, and the origin is worked out from the dialog's
    // size alone.
    const QRectF origin = shareOriginFrom(QSizeF(size()), _share->isVisible() ? std::optional(anchor) : std::nullopt);
    const QString text = SharedLedgerGroupActionTexts::inviteShareText(_invite);
    co_await sheet->shareText(this, text, origin);
}

// `groupId` is taken by value so that it stays valid in the coroutine frame during the backend
// call.
QCoro::Task<void> showCreateSharedLedgerInviteDialog(QWidget* screen, ProviderContainer& container, QString groupId) {
    const QPointer<QWidget> from(screen);
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    const Result<SharedLedgerInvite> invite = co_await repository->createInvite(groupId);
    if (!from) co_return;
    // The backend's message goes both to the log and to inviteFailure, which picks the text for
    // the user from it.
    if (invite.isFailure()) {
        log::warning(kInviteDialogTag, QStringLiteral("Creating an invite failed: ") + invite.message());
        showSharedLedgerOutcome(from, SharedLedgerGroupActionTexts::inviteFailure(invite.message()));
        co_return;
    }
    // The parent is the window rather than the screen, so a rebuild of the screen does not take
    // the open dialog with it. The QPointer turns null if the window destroys the dialog during
    // the wait.
    QPointer<QDialog> dialog = new SharedLedgerInviteDialog(container, invite.value(), from->window());
    co_await openAndWait(dialog);
}

}  // namespace quillet
