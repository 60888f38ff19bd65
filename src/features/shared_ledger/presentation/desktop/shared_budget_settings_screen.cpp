/*
 * Supplies the pinned page with a title and a builder that makes a budget hub from the ready
 * access state; the base class decides when to build it.
 */
#include "features/shared_ledger/presentation/desktop/shared_budget_settings_screen.h"

#include "features/shared_ledger/presentation/desktop/shared_budget_hub.h"
#include "l10n/app_language.h"

namespace quillet {

SharedBudgetSettingsScreen::SharedBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId, QWidget* parent)
    : SharedLedgerPinnedPage(
          container, title(), std::move(groupId),
          [&container](const SharedLedgerAccessReady& ready, QWidget* host) -> QWidget* { return new SharedBudgetHub(container, ready, host); },
          parent) {
    setObjectName(QStringLiteral("SharedBudgetSettingsScreen"));
}

// Static, so the constructor can call it before the base class exists.
QString SharedBudgetSettingsScreen::title() {
    return tr3(QStringLiteral("가계부 예산 설정"), QStringLiteral("家計簿予算設定"), QStringLiteral("Ledger budget settings"));
}

}  // namespace quillet
