/*
 * Frames the category budget body with a page header and ties it to the personal ledger, leaving
 * loading, editing and saving to the body.
 */
#include "features/budget/presentation/desktop/category_budget_settings_page.h"

#include "features/budget/presentation/desktop/category_budget_settings_body.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "l10n/app_language.h"
#include "widgets/page_header.h"

#include <QVBoxLayout>

namespace quillet {

CategoryBudgetSettingsPage::CategoryBudgetSettingsPage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CategoryBudgetSettingsPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // The bottom margin is zero so that the list can run down to the page's lower edge.
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(8);
    layout->addWidget(new PageHeader(tr3(QStringLiteral("카테고리별 예산"), QStringLiteral("カテゴリー別予算"),
                                         QStringLiteral("Budget by Category")),
                                     this));
    _body = new CategoryBudgetSettingsBody(container, LedgerRef::personal(), this);
    // The stretch hands the body the height left under the header.
    layout->addWidget(_body, 1);
}

}  // namespace quillet
