#pragma once

#include "features/stats/presentation/widgets/monthly_chart_card.h"

namespace quillet {

class HeatmapGrid;

// "일별 지출": the month's days as a heatmap.
class DailySpendingHeatmap : public MonthlyChartCard {
public:
    DailySpendingHeatmap(ProviderContainer& container, int year, int month, int seed, Navigator* navigator = nullptr,
                         QWidget* parent = nullptr);

    // The grid of the loaded month; none while another state shows.
    HeatmapGrid* grid() const { return _grid; }

protected:
    QWidget* buildChart(const MonthlyTrendEntity& trend) override;
    bool refreshChart(const MonthlyTrendEntity& trend) override;
    void forgetChart() override { _grid = nullptr; }

private:
    HeatmapGrid* _grid = nullptr;
};

}  // namespace quillet
