/*
 * Adds a separate ledger, either by creating one or by joining with an invite code. Each public
 * flow takes a SharedLedgerFlowTurn and then hands over to runCreateFlow or runJoinFlow, which do
 * the work and know nothing of the turn. The starting widget travels as a QPointer and is tested
 * again after waits, since it can be destroyed while a page, dialog or backend call is open.
 * Backend refusals come back as Result values and are told to the user, while a failure to store
 * the choice arrives as an exception and is logged.
 */
#include "features/shared_ledger/presentation/desktop/shared_ledger_flows.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/router/navigator.h"
#include "features/shared_ledger/data/shared_ledger_repository.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/domain/shared_ledger_repository_provider.h"
#include "features/shared_ledger/presentation/add_shared_ledger_flow.h"
#include "features/shared_ledger/presentation/desktop/add_shared_ledger_sheet.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_create_screen.h"
#include "features/shared_ledger/presentation/desktop/shared_ledger_text_input_dialog.h"
#include "features/shared_ledger/presentation/shared_ledger_category_seeding.h"
#include "features/shared_ledger/presentation/shared_ledger_invite_acceptance.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

// One flow at a time: a second press while a sheet, page or call of the
// first is open starts nothing. Outside the unnamed namespace, since the
// flows' coroutine frames hold one.
class SharedLedgerFlowTurn {
public:
    // `_owns` is initialised from the old value of `running` before the body sets it. The first
    // turn sees false and owns; a second one made meanwhile sees true, does not own, and its
    // destructor leaves the flag alone, so the first flow stays protected.
    SharedLedgerFlowTurn() : _owns(!running) { running = true; }
    ~SharedLedgerFlowTurn() {
        if (_owns) running = false;
    }
    // A copy of an owning turn would clear the flag when it is destroyed, while the flow that took
    // the turn is still running.
    SharedLedgerFlowTurn(const SharedLedgerFlowTurn&) = delete;
    SharedLedgerFlowTurn& operator=(const SharedLedgerFlowTurn&) = delete;
    bool owns() const { return _owns; }

private:
    // One flag for the whole process, whichever widget or container started the flow. It is a
    // plain bool without locking, so turns have to be taken and released on one thread, the one
    // the widgets live on.
    static inline bool running = false;
    bool _owns;
};

namespace {

const QString kSharedLedgerFlowTag = QStringLiteral("SharedLedger");

// The language code handed to the category seeding. Korean gives "ko" and Japanese "ja"; English
// leaves the switch and takes the final "en".
QString interfaceLanguageCode() {
    switch (currentLanguage()) {
        case AppLanguage::Korean: return QStringLiteral("ko");
        case AppLanguage::Japanese: return QStringLiteral("ja");
        case AppLanguage::English: break;
    }
    return QStringLiteral("en");
}

// Expects the caller to hold the flow turn. `from` is taken by value, so the coroutine frame keeps
// its own guarded pointer; `container` is a reference and has to outlive the flow.
QCoro::Task<void> runCreateFlow(ProviderContainer& container, QPointer<QWidget> from) {
    const std::optional<SharedLedgerCreateRequest> request = co_await SharedLedgerCreateScreen::push(from);
    // An empty request means the page closed without one, so nothing has been sent yet and ending
    // here leaves no trace.
    if (!request || !from) co_return;
    const std::shared_ptr<SharedLedgerRepository> repository = container.read(sharedLedgerRepositoryProvider);
    const Result<SharedLedgerGroup> created = co_await repository->createGroup(request->name);
    if (!from) co_return;
    // The backend's reason goes to the log alone; the user gets the general failure text, which is
    // built without it.
    if (created.isFailure()) {
        log::warning(kSharedLedgerFlowTag, QStringLiteral("Creating a separate ledger failed: ") + created.message());
        showSharedLedgerOutcome(from, sharedLedgerCreateOutcome(false));
        co_return;
    }
    const QString groupId = created.value().id;
    // Storing the choice reports failure by throwing, unlike createGroup, which returns a Result.
    // The choice is stored before the seeding and the detail page, so neither of them runs when it
    // fails.
    try {
        co_await selectSharedLedgerGroup(container, groupId);
    } catch (const std::exception& error) {
        // The group exists; only the stored choice failed, and the flow ends here.
        log::error(kSharedLedgerFlowTag, QStringLiteral("Storing the new ledger as the choice failed: ") + messageOf(error));
        co_return;
    }
    if (!from) co_return;
    // Read once, before the seeding starts, so that one run uses one language even if the setting
    // changes during the wait.
    const QString languageCode = interfaceLanguageCode();
    co_await ensureSharedLedgerCategorySeeds(container, groupId, languageCode);
    if (!from) co_return;
    showSharedLedgerOutcome(from, sharedLedgerCreateOutcome(true));
    // Prefers the navigator that encloses the starting widget and falls back to the desktop root.
    // When neither exists the flow still counts as a success: the message is already up and just
    // the page change is left out.
    Navigator* navigator = Navigator::of(from);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    // The id is percent-encoded because it sits in a query string: an id such as "a&b" becomes
    // "a%26b", where a bare "&" would end the parameter after "a".
    if (navigator)
        navigator->push(QStringLiteral("/settings/shared-ledger/detail?groupId=") +
                        QString::fromUtf8(QUrl::toPercentEncoding(groupId)));
}

// Like runCreateFlow, this relies on the caller's turn. It opens no page afterwards; the result
// message is its last step.
QCoro::Task<void> runJoinFlow(ProviderContainer& container, QPointer<QWidget> from) {
    SharedLedgerTextInputDialog::Texts texts;
    texts.title = tr3(QStringLiteral("별도 가계부 참여"), QStringLiteral("サブ家計簿に参加"), QStringLiteral("Join separate ledger"));
    texts.label = tr3(QStringLiteral("초대 코드"), QStringLiteral("招待コード"), QStringLiteral("Invite code"));
    texts.hint = tr3(QStringLiteral("예: A1B2C3D4E5F6A7B8C9D0"), QStringLiteral("例: A1B2C3D4E5F6A7B8C9D0"),
                     QStringLiteral("E.g. A1B2C3D4E5F6A7B8C9D0"));
    texts.cancelLabel = tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel"));
    texts.confirmLabel = tr3(QStringLiteral("초대 코드로 참여"), QStringLiteral("招待コードで参加"), QStringLiteral("Join with invite code"));
    texts.capitalizeAll = true;
    // The caller may already have gone when the add sheet closes, so the window is looked up
    // through the guarded pointer and can be null.
    QWidget* window = from ? from->window() : nullptr;
    const std::optional<QString> code = co_await SharedLedgerTextInputDialog::ask(window, texts);
    // Trimming here serves the blank test alone: "   " ends the flow, while a code with
    // surrounding spaces is passed on exactly as typed.
    if (!from || !code || code->trimmed().isEmpty()) co_return;
    // The variable has to exist outside the try block, so it starts as an empty failure. That
    // placeholder is never shown: either the answer replaces it or the catch branch leaves the
    // flow.
    Result<SharedLedgerGroup> joined = Failure(QString());
    try {
        joined = co_await acceptSharedLedgerInvite(container, *code);
    } catch (const std::exception& error) {
        log::error(kSharedLedgerFlowTag, QStringLiteral("Storing the joined ledger as the choice failed: ") + messageOf(error));
        co_return;
    }
    if (!from) co_return;
    showSharedLedgerInviteAcceptResult(from, joined);
}

}  // namespace

// The provider yields a plain callback, so a chooser can start the flow without knowing about
// coroutines. The callback keeps a raw pointer to the container and must not be called after the
// container is destroyed.
Override addSharedLedgerFlowOverride() {
    return showAddSharedLedgerFlowProvider.overrideWith([](Ref& ref) -> AddSharedLedgerFlow {
        ProviderContainer* container = &ref.container();
        return [container](QWidget* from) { fireAndForget(showAddSharedLedgerFlow(*container, from), kSharedLedgerFlowTag); };
    });
}

// Accepts null, which is also what a cleared QPointer converts to. `neutral` is tested first, so
// the `success` flag has no effect on a neutral outcome.
void showSharedLedgerOutcome(QWidget* from, const SharedLedgerOutcome& outcome) {
    if (!from) return;
    SnackMessage* snack = SnackMessage::of(from->window());
    if (outcome.neutral)
        snack->showMessage(outcome.text, 4000);
    else
        snack->showMessage(outcome.text, 4000, outcome.success ? AppColors::success : AppColors::danger);
}

void showSharedLedgerInviteAcceptResult(QWidget* from, const Result<SharedLedgerGroup>& result) {
    showSharedLedgerOutcome(from, sharedLedgerInviteAcceptOutcome(result));
}

QCoro::Task<void> showCreateSharedLedgerFlow(ProviderContainer& container, QWidget* from) {
    // The turn lives in the coroutine frame, so it lasts across the waits and is released on
    // whichever path the flow ends.
    SharedLedgerFlowTurn turn;
    if (!turn.owns()) co_return;
    const QPointer<QWidget> caller(from);
    co_await runCreateFlow(container, caller);
}

QCoro::Task<void> showAcceptSharedLedgerInviteFlow(ProviderContainer& container, QWidget* from) {
    SharedLedgerFlowTurn turn;
    if (!turn.owns()) co_return;
    const QPointer<QWidget> caller(from);
    co_await runJoinFlow(container, caller);
}

QCoro::Task<void> showAddSharedLedgerFlow(ProviderContainer& container, QWidget* from) {
    // Taken before the sheet opens and held through the chosen flow. The run functions are called
    // below rather than the public flows, because those would take a second turn, find it occupied
    // and return at once.
    SharedLedgerFlowTurn turn;
    if (!turn.owns()) co_return;
    QPointer<QWidget> caller(from);
    QWidget* window = from ? from->window() : nullptr;
    const std::optional<AddSharedLedgerSheet::Action> action = co_await AddSharedLedgerSheet::ask(window);
    // No action means the sheet was closed without a choice.
    if (!caller || !action) co_return;
    if (*action == AddSharedLedgerSheet::Action::create)
        co_await runCreateFlow(container, caller);
    else
        co_await runJoinFlow(container, caller);
}

}  // namespace quillet
