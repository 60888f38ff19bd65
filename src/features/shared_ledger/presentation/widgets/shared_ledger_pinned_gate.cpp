/*
 * Wraps the caller's builder in one that swaps the selected group for the pinned one, and gives
 * that to an inner gate. The pin is looked up again at each build, so a group that has gone from
 * the ready access is noticed then. The inner gate also holds the navigator that leaving the page
 * uses.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_gate.h"

#include "core/router/navigator.h"
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"

#include <QVBoxLayout>

namespace quillet {

// The id is trimmed before anything tests it, so a missing id and one of spaces both mean no pin.
SharedLedgerPinnedGate::SharedLedgerPinnedGate(ProviderContainer& container, QString title, std::optional<QString> groupId,
                                               SharedLedgerGate::Builder builder, QWidget* parent)
    : QWidget(parent), _pinnedId(groupId ? groupId->trimmed() : QString()) {
    setObjectName(QStringLiteral("shared_ledger_pinned_gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SharedLedgerGate::Builder pinnedBuilder = [this, builder = std::move(builder)](const SharedLedgerAccessReady& ready,
                                                                                 QWidget* parent) -> QWidget* {
        if (_pinnedId.isEmpty()) return builder(ready, parent);
        const SharedLedgerGroup* pinned = ready.group(_pinnedId);
        if (!pinned) return notAvailableView(parent);
        // The builder gets a new ready value with all the groups but the pinned one selected;
        // `ready` itself is unchanged.
        return builder(SharedLedgerAccessReady{ready.groups, *pinned}, parent);
    };
    _gate = new SharedLedgerGate(container, std::move(title), std::move(pinnedBuilder), _pinnedId.isEmpty(), this);
    layout->addWidget(_gate);
}

void SharedLedgerPinnedGate::setNavigator(Navigator* navigator) {
    _gate->setNavigator(navigator);
}

QWidget* SharedLedgerPinnedGate::notAvailableView(QWidget* parent) {
    const SharedLedgerOnboardingText text = SharedLedgerOnboardingText::notAvailable();
    auto* view = new SharedLedgerOnboardingView({text.icon, text.title, text.message, text.actionLabel, [this] { leave(); }}, parent);
    // Replaces the object name that the view's own constructor has set.
    view->setObjectName(QStringLiteral("shared_ledger_gate_not_available"));
    return view;
}

void SharedLedgerPinnedGate::leave() {
    // Read at the tap, so a navigator set after the view was built still counts.
    Navigator* navigator = _gate->navigator();
    if (!navigator) return;
    if (navigator->canPop()) navigator->pop();
    else navigator->go(QStringLiteral("/settings/shared-ledger"));
}

}  // namespace quillet
