#pragma once

#include "features/stats/presentation/widgets/desktop_stats_card.h"

namespace quillet {

class MonthlyTrendLoad;
class Navigator;
class ProviderContainer;
struct MonthlyTrendEntity;

// The card of a monthly chart: it loads the month's trend once per (year,
// month, refresh seed) and shows a progress indicator, "데이터 없음" after
// a failure, the no-spending text for an empty month, or the chart that the
// subclass builds from the loaded days.
class MonthlyChartCard : public DesktopStatsCard {
public:
    ~MonthlyChartCard() override;

    // The page's month and refresh seed; an equal triple keeps the load.
    void setPeriod(int year, int month, int seed);

    const MonthlyTrendLoad& load() const { return *_load; }
    int loadStarts() const;
    // The text shown instead of a chart; empty while a chart or the progress shows.
    QString messageText() const;

protected:
    MonthlyChartCard(ProviderContainer& container, const QString& title, const QString& iconName, Navigator* navigator,
                     QWidget* parent);

    // The chart of loaded days; called again by `showLoaded` after a switch.
    virtual QWidget* buildChart(const MonthlyTrendEntity& trend) = 0;
    // Sets the loaded days into the chart shown, in place of a new one;
    // false when it cannot, and a new chart is built.
    virtual bool refreshChart(const MonthlyTrendEntity&) { return false; }
    // Drops the subclass's handles into the chart about to be replaced.
    virtual void forgetChart() {}
    void showLoaded();
    void openRoute(const QString& route);
    ProviderContainer& container() const { return _container; }

private:
    ProviderContainer& _container;
    Navigator* _navigator;
    MonthlyTrendLoad* _load;
    QString _message;
    bool _chartShown = false;
};

}  // namespace quillet
