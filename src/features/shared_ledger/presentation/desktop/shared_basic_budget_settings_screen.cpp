/*
 * Puts the main budget settings page inside the group route. The base class gets a builder that
 * makes the page for a group, and a listener then keeps the page's read-only state in step with
 * the member's permission.
 */
#include "features/shared_ledger/presentation/desktop/shared_basic_budget_settings_screen.h"

#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"
#include "features/shared_ledger/domain/shared_ledger_content_permission.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

namespace quillet {

SharedBasicBudgetSettingsScreen::SharedBasicBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId,
                                                                 QWidget* parent)
    : SharedLedgerGroupRoute(
          container, groupId, tr3(QStringLiteral("기본 예산"), QStringLiteral("基本予算"), QStringLiteral("Main budget")),
          /*selectedWithoutId=*/false,
          [&container](const SharedLedgerGroup& group, QWidget* host) -> QWidget* {
              return new BasicBudgetSettingsScreen(container, LedgerRef::shared(group.id), group.name,
                                                   !canManageSharedLedgerContent(container, group.id), host);
          },
          parent) {
    setObjectName(QStringLiteral("SharedBasicBudgetSettingsScreen"));
    // Without a group id there is no permission to watch.
    if (this->groupId().isEmpty()) return;
    container.listen(canManageSharedLedgerContentProvider(this->groupId()), this, [this](bool canManage) {
        // settings() is null while something other than the page is shown. A page built later asks
        // for the permission itself in the builder above.
        if (BasicBudgetSettingsScreen* screen = settings()) screen->setReadOnly(!canManage);
    });
}

BasicBudgetSettingsScreen* SharedBasicBudgetSettingsScreen::settings() const { return dynamic_cast<BasicBudgetSettingsScreen*>(shown()); }

}  // namespace quillet
