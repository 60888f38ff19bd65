#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"

#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"

#include <QVBoxLayout>

namespace quillet {

DesktopPersonalStatsContent::DesktopPersonalStatsContent(ProviderContainer& container, int year, int month, int reloadCounter,
                                                         Navigator* navigator, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = addStatsScrollColumn(this, QStringLiteral("personal_stats_scroll"));
    _panel = new DesktopCategoryAnalysisPanel(container, year, month, reloadCounter, navigator, this);
    column->addWidget(_panel);
    column->addStretch(1);
}

void DesktopPersonalStatsContent::setPeriod(int year, int month, int reloadCounter) { _panel->setPeriod(year, month, reloadCounter); }

}  // namespace quillet
