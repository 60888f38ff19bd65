#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/stats_period_range.h"
#include "features/stats/presentation/widgets/desktop_stats_card.h"

#include <optional>

namespace quillet {

class DesktopCategoryPanelBody;
class Navigator;
class ProviderContainer;

// The compact category card of a week, a year or a custom range: the
// analysis arrives loaded; a row opens the expense search of the period for
// its category, the rest row the whole period.
class DesktopPeriodCategoryPanel : public DesktopStatsCard {
public:
    DesktopPeriodCategoryPanel(ProviderContainer& container, CategoryAnalysisEntity analysis, StatsPeriodRange range,
                               Navigator* navigator = nullptr, QWidget* parent = nullptr);

    DesktopCategoryPanelBody* body() const { return _body; }
    // The ledger whose expenses the rows search (the personal one unless set).
    void setLedger(const LedgerRef& ledger) { _ledger = ledger; }

private:
    void navigateToSearch(const std::optional<QString>& categoryId);

    CategoryAnalysisEntity _analysis;
    StatsPeriodRange _range;
    Navigator* _navigator;
    LedgerRef _ledger;
    DesktopCategoryPanelBody* _body = nullptr;
};

}  // namespace quillet
