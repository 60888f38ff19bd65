#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"

#include <QMenu>

namespace quillet {

ScopedLedgerDropdownChip::ScopedLedgerDropdownChip(ProviderContainer& container, QWidget* parent)
    : QToolButton(parent), _container(container) {
    applyChipLook(*this);
    auto rerender = [this](const auto&) { render(); };
    container.listen(ledgerScopeProvider, this, rerender);
    container.listen(sharedLedgerAccessProvider, this, rerender);
    render();
}

void ScopedLedgerDropdownChip::applyChipLook(QToolButton& chip) {
    chip.setObjectName(QStringLiteral("ledger_dropdown_chip"));
    chip.setToolTip(tr3(QStringLiteral("가계부 선택"), QStringLiteral("家計簿を選択"), QStringLiteral("Choose ledger")));
    chip.setPopupMode(QToolButton::InstantPopup);
    chip.setToolButtonStyle(Qt::ToolButtonTextOnly);
    chip.setCursor(Qt::PointingHandCursor);
    chip.setStyleSheet(QStringLiteral("QToolButton{border:1px solid %1;border-radius:16px;padding:6px 14px;font-size:13px;"
                                      "font-weight:600;}QToolButton::menu-indicator{image:none;}")
                           .arg(AppColors::of(&chip).borderStrong.name()));
    chip.setMenu(new QMenu(&chip));
}

void ScopedLedgerDropdownChip::clearChoices(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        action->deleteLater();
    }
}

QString ScopedLedgerDropdownChip::personalLedgerName() {
    return tr3(QStringLiteral("기본 가계부"), QStringLiteral("基本の家計簿"), QStringLiteral("Main ledger"));
}

void ScopedLedgerDropdownChip::choose(const QString& groupId) {
    _container.setState(ledgerScopeProvider, groupId.isEmpty() ? LedgerScope::personal : LedgerScope::shared);
    if (groupId.isEmpty()) return;
    fireAndForget([](ProviderContainer& container, QString id) -> QCoro::Task<> {
        try {
            co_await selectSharedLedgerGroup(container, id);
        } catch (...) {
            log::warning(u"LedgerDropdown",
                         QStringLiteral("select group persist failed: ") + describeException(std::current_exception()));
        }
    }(_container, groupId));
}

void ScopedLedgerDropdownChip::render() {
    const bool personal = _container.read(ledgerScopeProvider) == LedgerScope::personal;
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    const SharedLedgerAccessReady* ready =
        access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    setVisible(!personal || ready);
    setText((personal || !ready ? personalLedgerName() : ready->selectedGroup.name) + QStringLiteral("  ▾"));
    QMenu* items = menu();
    clearChoices(*items);
    items->addAction(personalLedgerName(), this, [this] { choose({}); });
    if (ready)
        for (const SharedLedgerGroup& group : ready->groups)
            items->addAction(group.name, this, [this, id = group.id] { choose(id); });
}

}  // namespace quillet
