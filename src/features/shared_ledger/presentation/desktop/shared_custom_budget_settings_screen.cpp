/*
 * Puts the custom budget body into the pinned shared-ledger page; everything but the title and the
 * object name is left to the base class.
 */
#include "features/shared_ledger/presentation/desktop/shared_custom_budget_settings_screen.h"

#include "features/budget/presentation/desktop/custom_budget_settings_body.h"
#include "l10n/app_language.h"

namespace quillet {

SharedCustomBudgetSettingsScreen::SharedCustomBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId,
                                                                   QWidget* parent)
    : SharedLedgerPinnedPage(
          container, tr3(QStringLiteral("맞춤 예산"), QStringLiteral("カスタム予算"), QStringLiteral("Custom Budgets")), std::move(groupId),
          [&container](const SharedLedgerAccessReady& ready, QWidget* host) -> QWidget* {
              // Takes the group from the Ready state, not the route, so a route that names no
              // group works too. The container is held by reference and must outlive the page.
              return new CustomBudgetSettingsBody(container, LedgerRef::shared(ready.selectedGroup.id), host);
          },
          parent) {
    setObjectName(QStringLiteral("SharedCustomBudgetSettingsScreen"));
}

}  // namespace quillet
