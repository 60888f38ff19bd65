#include "features/budget/presentation/desktop/desktop_budget_report_wrapper.h"

#include "core/shell/shell_providers.h"
#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QHBoxLayout>

#include <memory>

namespace quillet {

DesktopBudgetReportWrapper::DesktopBudgetReportWrapper(ProviderContainer& container, Navigator* navigator,
                                                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DesktopBudgetReportWrapper"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _screen = new BudgetReportScreen(container, navigator, BudgetReportScreen::Options{.embedded = true}, this);
    _screen->setMaximumWidth(760);
    // No alignment: an aligned widget gets its size hint, which for a
    // scrolling page is a short box, not the page. A box layout centres a
    // widget held back by its maximum width by itself.
    layout->addWidget(_screen, 1);
    _screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    container.listen(
        selectedTabIndexProvider, this,
        [previous = std::make_shared<int>(container.read(selectedTabIndexProvider))](const int& index) {
            if (index == kTabIndex && *previous != kTabIndex)
                AnalyticsService::instance().logBudgetReportViewed(QStringLiteral("desktop_sidebar"));
            *previous = index;
        });
}

}  // namespace quillet
