/*
 * Supplies the pinned page with a title and a builder that makes the category budget body for the
 * shared ledger of the selected group.
 */
#include "features/shared_ledger/presentation/desktop/shared_category_budget_settings_screen.h"

#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "l10n/app_language.h"

namespace quillet {

SharedCategoryBudgetSettingsScreen::SharedCategoryBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId,
                                                                       QWidget* parent)
    : SharedLedgerPinnedPage(
          container, tr3(QStringLiteral("카테고리별 예산"), QStringLiteral("カテゴリー別予算"), QStringLiteral("Budget by Category")),
          std::move(groupId),
          [&container](const SharedLedgerAccessReady& ready, QWidget* host) -> QWidget* {
              // The id comes from the ready state, not from the route, so the builder also works
              // when the route names no group.
              return new CategoryBudgetSettingsBody(container, LedgerRef::shared(ready.selectedGroup.id), host);
          },
          parent) {
    setObjectName(QStringLiteral("SharedCategoryBudgetSettingsScreen"));
}

}  // namespace quillet
