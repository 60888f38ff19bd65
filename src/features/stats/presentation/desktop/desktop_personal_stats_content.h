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
// chart mode); each panel loads once per (year, month, refresh seed).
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

private:
    void placePaymentMethods();

    ProviderContainer& _container;
    StatsPeriodRange _range;
    QWidget* _page;
    DesktopKpiTileRow* _kpiRow;
    DailyTrendLineChart* _trend;
    StatsResponsiveRow* _panels;
    DesktopCategoryAnalysisPanel* _category;
    DailySpendingHeatmap* _heatmap;
    WeekdayPatternChart* _weekday;
    PaymentMethodStatsSection* _payments = nullptr;
    DesktopStatsCard* _yearCard;
    YearlyExpenseBarChart* _yearChart;
};

}  // namespace quillet
