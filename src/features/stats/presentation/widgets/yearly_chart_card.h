#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/ledger_stats_source.h"
#include "features/stats/domain/stats_chart_data.h"
#include "features/stats/presentation/widgets/stats_stacked_bar_chart.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillet {

// What the owner of a yearly chart gives: the axis, the charted year (from
// the anchor, or the selected year without one) and the ledger.
struct YearlyChartParams {
    StatsChartAxis axis = StatsChartAxis::month;
    std::optional<QDateTime> anchor;
    int selectedYear = 0;
    std::function<void(int)> onYearChanged;
    bool embedded = false;
    LedgerRef ledger;
    // Paused from the start: nothing is read until setPaused(false).
    bool startPaused = false;
};

// The anchor a yearly chart asks for: 1970-01-01 UTC on the year axis (the
// year buckets do not depend on it, so every year shares one request),
// else January 1, 00:00 local, of the anchor's year or of `fallbackYear`.
QDateTime yearlyChartRequestAnchor(StatsChartAxis axis, const std::optional<QDateTime>& anchor, int fallbackYear);

// The common body of the expense and income year charts: it watches the
// chart state object of its request and the ledger's date span, hands the
// stacked chart its data and texts, and opens the search of a tapped bar.
// A reload keeps showing the previous value, also after a failed reload.
class YearlyChartCard : public QWidget {
public:
    const YearlyChartParams& params() const { return _params; }
    void setParams(YearlyChartParams params);
    StatsStackedBarChart* chart() const { return _chart; }
    QDateTime requestAnchor() const;
    // Whether the chart's data is still being read (a reload shows the previous value meanwhile).
    bool isReading() const { return _reading; }
    // Paused, the card shows what it has and follows no change of the data;
    // resumed, it listens again, and reads again only what has changed or
    // was let go meanwhile. A page pauses the chart while it is out of view.
    void setPaused(bool paused);
    bool isPaused() const { return _paused; }
    // The years the selector offers, newest first.
    virtual QList<int> yearChoices() const = 0;
    // Logs the tap and pushes the search of the bucket.
    void openBucketSearch(const StatsChartBucket& bucket);

protected:
    YearlyChartCard(ProviderContainer& container, YearlyChartParams params, QWidget* parent);
    // Called at the end of the subclass' constructor: the listeners need its hooks.
    void start();

    virtual Subscription listenChart() = 0;      // reports through showChartState
    virtual Subscription listenDateSpan() = 0;   // reports through showDateSpan
    virtual void fillTexts(StatsStackedBarChartProps& props) const = 0;
    virtual QString analyticsSource() const = 0;  // without the axis name
    virtual QString analyticsLabel(const StatsChartBucket& bucket) const = 0;
    virtual QString searchLocation(const StatsChartBucket& bucket) const = 0;

    void showChartState(const AsyncValue<StatsChartData>& state);
    void showDateSpan(const AsyncValue<std::optional<LedgerDateSpan>>& state);
    const std::optional<LedgerDateSpan>& dateSpan() const { return _dateSpan; }

    ProviderContainer& _container;
    YearlyChartParams _params;

private:
    // Hands the chart its props; `always` also when they show what it shows.
    void pushProps(bool always = false);

    StatsStackedBarChart* _chart = nullptr;
    Subscription _chartSubscription;
    Subscription _spanSubscription;
    std::optional<StatsChartData> _data;
    bool _isError = false;
    bool _reading = true;
    bool _paused = false;
    std::optional<LedgerDateSpan> _dateSpan;
    bool _started = false;
};

}  // namespace quillet
