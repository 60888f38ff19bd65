#pragma once

#include "features/stats/domain/stats_period_range.h"

#include <QWidget>

namespace quillet {

class DailySpendingHeatmap;
class DailyTrendLineChart;
class DesktopCategoryAnalysisPanel;
class DesktopKpiTileRow;
class DesktopStatsCard;
class Navigator;
class PaymentMethodStatsSection;
class ProviderContainer;
class StatsResponsiveRow;
class WeekdayPatternChart;
class YearlyExpenseBarChart;

// The personal expenses of one calendar month in the statistics tab, top to
// bottom: the key figures, the daily trend, the category, heatmap and
// weekday panels, the payment methods and the year's months. One body
// follows the months, so a step keeps its state (the compare switch, the
// chart mode); the panels share one snapshot of the month's and the month
// before's rows per (year, month, refresh seed). The year's chart reads
// only while it is in view.
class DesktopPersonalStatsContent : public QWidget {
public:
    DesktopPersonalStatsContent(ProviderContainer& container, StatsPeriodRange range, int seed, Navigator* navigator = nullptr,
                                QWidget* parent = nullptr);

    void setPeriod(const StatsPeriodRange& range, int seed);

    const StatsPeriodRange& range() const { return _range; }
    DesktopKpiTileRow* kpiRow() const { return _kpiRow; }
    DailyTrendLineChart* trendChart() const { return _trend; }
    StatsResponsiveRow* panelRow() const { return _panels; }
    DesktopCategoryAnalysisPanel* categoryPanel() const { return _category; }
    DailySpendingHeatmap* heatmap() const { return _heatmap; }
    WeekdayPatternChart* weekdayChart() const { return _weekday; }
    PaymentMethodStatsSection* paymentMethods() const { return _payments; }
    DesktopStatsCard* yearCard() const { return _yearCard; }
    YearlyExpenseBarChart* yearChart() const { return _yearChart; }

    // "2025년 월별 지출 추이" in the page's language.
    static QString yearCardTitle(int year);
    // Whether the year card shows in the scroll area: only then its chart reads.
    bool yearChartInView() const;
    // Whether the payment methods' place shows: only then they read.
    bool paymentMethodsInView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placePaymentMethods();
    void followView();

    ProviderContainer& _container;
    StatsPeriodRange _range;
    int _seed;
    QWidget* _page;
    QWidget* _viewport = nullptr;
    DesktopKpiTileRow* _kpiRow;
    DailyTrendLineChart* _trend;
    StatsResponsiveRow* _panels;
    DesktopCategoryAnalysisPanel* _category;
    DailySpendingHeatmap* _heatmap;
    WeekdayPatternChart* _weekday;
    PaymentMethodStatsSection* _payments = nullptr;
    DesktopStatsCard* _yearCard = nullptr;
    YearlyExpenseBarChart* _yearChart = nullptr;
};

}  // namespace quillet
