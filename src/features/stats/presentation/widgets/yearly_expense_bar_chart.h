#pragma once

#include "features/stats/presentation/ledger_stats_keys.h"
#include "features/stats/presentation/widgets/yearly_chart_card.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace quillet {

// A ledger's spending per week or month of a year, or per year, as stacked
// bars; a tap on a bar opens the expense search on its bucket.
class YearlyExpenseBarChart : public YearlyChartCard {
public:
    YearlyExpenseBarChart(ProviderContainer& container, YearlyChartParams params, QWidget* parent = nullptr);

    QList<int> yearChoices() const override;
    // Every year from now's down to the first expense's; now's alone without one.
    static QList<int> availableYears(const std::optional<LedgerDateSpan>& span, const QDateTime& now);

    // Where the chart's data comes from: ledgerStatsChartDataProvider, unless
    // a page that holds some of its rows already gives a provider of the same
    // data. Set while paused, before the first read.
    using ChartSource = std::function<const FutureProvider<StatsChartData>&(const LedgerChartKey&)>;
    void setChartSource(ChartSource source) { _chartSource = std::move(source); }

protected:
    Subscription listenChart() override;
    Subscription listenDateSpan() override;
    void fillTexts(StatsStackedBarChartProps& props) const override;
    QString analyticsSource() const override;
    QString analyticsLabel(const StatsChartBucket& bucket) const override;
    QString searchLocation(const StatsChartBucket& bucket) const override;

private:
    ChartSource _chartSource;
};

}  // namespace quillet
