/*
 * Hosts the expense entry behind one of two gates, chosen once in the constructor from the route
 * arguments. Whichever gate is used calls back into buildReady once access is Ready, and that
 * either asks for an account or hands the completed inputs to the entry builder. The arguments are
 * kept as a copy, since the callback reads them after the constructor's parameter may be gone.
 */
#include "features/shared_ledger/presentation/desktop/shared_expense_entry_route_screen.h"

#include "base/log.h"
#include "base/result.h"
#include "core/router/navigator.h"
#include "features/account/data/auth_repository.h"
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_gate.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <QVBoxLayout>

namespace quillet {

SharedExpenseEntryRouteScreen::SharedExpenseEntryRouteScreen(ProviderContainer& container, const QVariantMap& arguments,
                                                             EntryBuilder entry, QWidget* parent)
    : QWidget(parent), _container(container), _arguments(arguments), _entry(std::move(entry)) {
    setObjectName(QStringLiteral("SharedExpenseEntryRouteScreen"));
    // A missing, empty or blank group id all end up empty here and take the unpinned branch.
    const QString groupId = arguments.value(QStringLiteral("sharedGroupId")).toString().trimmed();
    // The presence of the key decides, not its value, so the add routes must leave it out
    // altogether.
    const bool editing = arguments.contains(QStringLiteral("expenseId"));
    const QString title = editing ? tr3(QStringLiteral("가계부 지출 수정"), QStringLiteral("家計簿支出を編集"), QStringLiteral("Edit ledger expense"))
                                  : tr3(QStringLiteral("가계부 지출 추가"), QStringLiteral("家計簿支出を追加"), QStringLiteral("Add ledger expense"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto builder = [this](const SharedLedgerAccessReady& ready, QWidget* host) { return buildReady(ready, host); };
    if (!groupId.isEmpty()) {
        _pinnedGate = new SharedLedgerPinnedGate(container, title, groupId, builder, this);
        // The pinned gate wraps a gate of its own; pointing _gate at it lets the rest of the class
        // ignore which branch was taken.
        _gate = _pinnedGate->gate();
        layout->addWidget(_pinnedGate);
    } else {
        _gate = new SharedLedgerGate(container, title, builder, /*showGroupSelector=*/false, this);
        layout->addWidget(_gate);
    }
}

QWidget* SharedExpenseEntryRouteScreen::buildReady(const SharedLedgerAccessReady& ready, QWidget* parent) {
    std::optional<AccountEntity> account;
    try {
        account = _container.read(authRepositoryProvider)->currentAccount();
    } catch (...) {
        // Nothing may escape into the event loop; without an account the page asks for one.
        log::warning(u"SharedExpenseEntry", QStringLiteral("account not readable: ") + describeException(std::current_exception()));
    }
    // An unreadable account, no account and an account without an id are treated alike, so the
    // entry is never built with an empty user id.
    if (!account || account->id.isEmpty()) {
        const SharedLedgerOnboardingText text = SharedLedgerOnboardingText::accountRequired();
        auto* view = new SharedLedgerOnboardingView({text.icon, text.title, text.message, text.actionLabel,
                                                     [this] {
                                                         // _gate is read at the click, not while the view is
                                                         // built, so building does not depend on the member
                                                         // being set already. Without a navigator the click
                                                         // does nothing.
                                                         if (Navigator* navigator = _gate->navigator())
                                                             navigator->push(QStringLiteral("/settings/account"));
                                                     }},
                                                    parent);
        view->setObjectName(QStringLiteral("shared_expense_entry_account_required"));
        return view;
    }
    // The route's inputs come first; the group, access state and user id are written over them
    // afterwards and therefore win.
    ExpenseEntryScreenInputs inputs = ExpenseEntryScreenInputs::fromRouteArguments(_arguments);
    inputs.initialLedger = LedgerRef::shared(ready.selectedGroup.id);
    inputs.sharedAccess = ready;
    inputs.accountUserId = account->id;
    return _entry(std::move(inputs), parent);
}

}  // namespace quillet
