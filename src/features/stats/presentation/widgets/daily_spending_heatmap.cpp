/*
 * Shows a month's daily spending as a heatmap grid inside the shared monthly chart card. The
 * card's hooks either build a grid or hand new figures to the one already there, so a refresh
 * keeps the widget. Both take year and month from the card's load, next to the trend they are
 * given.
 */
#include "features/stats/presentation/widgets/daily_spending_heatmap.h"

#include "core/currency/currency_provider.h"
#include "features/stats/presentation/monthly_trend_load.h"
#include "features/stats/presentation/widgets/heatmap_grid.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <QVBoxLayout>

namespace quillet {

DailySpendingHeatmap::DailySpendingHeatmap(ProviderContainer& container, int year, int month, int seed, Navigator* navigator,
                                           QWidget* parent)
    : MonthlyChartCard(container, tr3(QStringLiteral("일별 지출"), QStringLiteral("日別支出"), QStringLiteral("Daily Spending")),
                       QStringLiteral("grid_view"), navigator, parent) {
    setObjectName(QStringLiteral("daily_spending_heatmap"));
    // Called here and not in the base constructor, since virtual calls reach this class's
    // overrides only from its own constructor on.
    setPeriod(year, month, seed);
}

QWidget* DailySpendingHeatmap::buildChart(const MonthlyTrendEntity& trend) {
    // The grid keeps its square cells at the top of a taller card.
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    _grid = new HeatmapGrid(load().loadedYear(), load().loadedMonth(), trend.currentDaily, container().read(currencyFormatterProvider),
                            [this](const QString& route) { openRoute(route); }, box);
    layout->addWidget(_grid);
    layout->addStretch(1);
    return box;
}

bool DailySpendingHeatmap::refreshChart(const MonthlyTrendEntity& trend) {
    // Without a grid nothing can be refreshed, and false reports that.
    if (!_grid) return false;
    _grid->setMonth(load().loadedYear(), load().loadedMonth(), trend.currentDaily, container().read(currencyFormatterProvider));
    return true;
}

}  // namespace quillet
