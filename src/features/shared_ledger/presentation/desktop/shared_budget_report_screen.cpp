/*
 * Gives the group route a builder that makes a standalone report over the group's shared ledger;
 * report() reaches that page again through the route's shown widget.
 */
#include "features/shared_ledger/presentation/desktop/shared_budget_report_screen.h"

#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "l10n/app_language.h"

namespace quillet {

SharedBudgetReportScreen::SharedBudgetReportScreen(ProviderContainer& container, Navigator* navigator, std::optional<QString> groupId,
                                                   QWidget* parent)
    : SharedLedgerGroupRoute(
          container, std::move(groupId), tr3(QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report")),
          /*selectedWithoutId=*/true,
          [&container, navigator](const SharedLedgerGroup& group, QWidget* host) -> QWidget* {
              // The builder can run after the constructor has returned, so the container and the
              // navigator have to outlive the screen.
              auto* report = new BudgetReportScreen(
                  container, navigator,
                  {.ledger = LedgerRef::shared(group.id), .source = QStringLiteral("shared_ledger"), .embedded = false}, host);
              report->setObjectName(QStringLiteral("shared-budget-report-") + group.id);
              return report;
          },
          parent) {
    setObjectName(QStringLiteral("SharedBudgetReportScreen"));
}

// Null while the route shows something other than a report, so callers have to check.
BudgetReportScreen* SharedBudgetReportScreen::report() const { return qobject_cast<BudgetReportScreen*>(shown()); }

}  // namespace quillet
