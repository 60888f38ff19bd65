#pragma once

#include "features/stats/presentation/widgets/monthly_chart_card.h"

class QLabel;

namespace quillet {

class WeekdayPatternBars;

// "요일별 지출 패턴": the month's average spending per weekday and the
// weekday it peaks on.
class WeekdayPatternChart : public MonthlyChartCard {
public:
    WeekdayPatternChart(ProviderContainer& container, int year, int month, int seed, Navigator* navigator = nullptr,
                        QWidget* parent = nullptr);

    // None while another state shows.
    WeekdayPatternBars* bars() const { return _bars; }
    QLabel* insight() const { return _insight; }

protected:
    QWidget* buildChart(const MonthlyTrendEntity& trend) override;
    bool refreshChart(const MonthlyTrendEntity& trend) override;
    void forgetChart() override {
        _bars = nullptr;
        _insight = nullptr;
    }

private:
    QString insightStyle() const;

    WeekdayPatternBars* _bars = nullptr;
    QLabel* _insight = nullptr;
};

}  // namespace quillet
