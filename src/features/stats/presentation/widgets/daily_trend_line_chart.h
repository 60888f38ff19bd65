#pragma once

#include "features/stats/presentation/widgets/monthly_chart_card.h"

#include <QColor>
#include <QList>
#include <QString>

#include <utility>

namespace quillet {

class ChipToggle;
class DailyTrendDisplayMode;
class DailyTrendLineCanvas;
class LegendDot;

// "일별 지출 추이": the month's spending per day, or its running total, as
// a line beside the first days of the month before. The "일별" / "누적"
// chips switch both lines without reloading; the choice is kept in the
// preferences store and read back once when the chart is made.
class DailyTrendLineChart : public MonthlyChartCard {
public:
    DailyTrendLineChart(ProviderContainer& container, int year, int month, int seed, Navigator* navigator = nullptr,
                        QWidget* parent = nullptr);
    ~DailyTrendLineChart() override;

    bool cumulative() const;
    void toggleCumulative(bool cumulative);

    ChipToggle* dailyChip() const { return _dailyChip; }
    ChipToggle* cumulativeChip() const { return _cumulativeChip; }
    // None while another state shows.
    DailyTrendLineCanvas* canvas() const { return _canvas; }
    const QList<LegendDot*>& legend() const { return _legend; }

protected:
    QWidget* buildChart(const MonthlyTrendEntity& trend) override;
    bool refreshChart(const MonthlyTrendEntity& trend) override;
    void forgetChart() override {
        _canvas = nullptr;
        _legend.clear();
    }

private:
    void applyMode();
    // The month shown's colour and name, then the month before's when it is drawn.
    QList<std::pair<QColor, QString>> legendEntries(const MonthlyTrendEntity& trend) const;

    DailyTrendDisplayMode* _mode;
    ChipToggle* _dailyChip = nullptr;
    ChipToggle* _cumulativeChip = nullptr;
    DailyTrendLineCanvas* _canvas = nullptr;
    QList<LegendDot*> _legend;
};

}  // namespace quillet
