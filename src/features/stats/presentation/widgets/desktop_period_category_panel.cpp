/*
 * Turns a finished category analysis into a card whose rows lead to the expense search. The
 * constructor copies the categories into entries for the body and keeps the analysis, since a tap
 * reports a position that is looked up there. navigateToSearch then builds the link from the
 * range, the category and the ledger.
 */
#include "features/stats/presentation/widgets/desktop_period_category_panel.h"

#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/presentation/desktop_category_search_query.h"
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"
#include "platform/state/provider_container.h"

namespace quillet {

DesktopPeriodCategoryPanel::DesktopPeriodCategoryPanel(ProviderContainer& container, CategoryAnalysisEntity analysis,
                                                       StatsPeriodRange range, Navigator* navigator, QWidget* parent)
    : DesktopStatsCard(desktopCategoryPanelTitle(), QStringLiteral("donut_large"), parent),
      _analysis(std::move(analysis)),
      _range(std::move(range)),
      _navigator(navigator) {
    setObjectName(QStringLiteral("period_category_panel"));
    // An empty analysis gets a message instead, and body() stays null.
    if (_analysis.categories.isEmpty()) {
        setContent(desktopCategoryPanelMessage(desktopCategoryPanelNoSpendingText(), this));
        return;
    }
    QList<DesktopCategoryPanelEntry> entries;
    for (const CategoryAnalysisItem& item : _analysis.categories)
        entries.append({item.categoryId, item.categoryName, item.amount, item.percentage});
    // The position indexes _analysis.categories, so the entries must keep that list's order. No
    // position means no category filter.
    _body = new DesktopCategoryPanelBody(entries, container.read(currencyFormatterProvider), [this](std::optional<int> position) {
        navigateToSearch(position ? std::optional<QString>(_analysis.categories.at(*position).categoryId) : std::nullopt);
    }, this);
    setContent(_body);
}

// The navigator and the ledger are read at the tap, so a setLedger after construction still
// counts.
void DesktopPeriodCategoryPanel::navigateToSearch(const std::optional<QString>& categoryId) {
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(desktopPeriodCategorySearchLink(_range, categoryId) + ledgerSearchScopeQuery(_ledger));
}

}  // namespace quillet
