/*
 * Holds what yearly charts have in common, while subclasses supply the listeners, the texts and
 * the search target. Reports from the two listeners are stored as data, error and date span, and
 * pushProps then builds a full set of props from that state and the parameters and hands it to the
 * chart. The subclass has to call start() once its own hooks can be reached; until then reports
 * and pauses are only recorded. Changing the parameters or the pause state cancels and renews the
 * listeners concerned. A tapped bar comes back from the chart and leads to a search through the
 * navigator.
 */
#include "features/stats/presentation/widgets/yearly_chart_card.h"

#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "services/analytics/analytics_service.h"

#include <QVBoxLayout>

namespace quillet {

QDateTime yearlyChartRequestAnchor(StatsChartAxis axis, const std::optional<QDateTime>& anchor, int fallbackYear) {
    if (axis == StatsChartAxis::year) return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    // Any anchor within a year gives the same result: 2024-03-05 and 2024-11-20 both become
    // 2024-01-01, so moving inside a year asks nothing new.
    const int year = anchor ? anchor->date().year() : fallbackYear;
    return QDate(year, 1, 1).startOfDay();
}

// The pause flag is read from `_params`, as `params` has been moved from by then; this relies on
// `_params` being declared before `_paused`.
YearlyChartCard::YearlyChartCard(ProviderContainer& container, YearlyChartParams params, QWidget* parent)
    : QWidget(parent), _container(container), _params(std::move(params)), _paused(_params.startPaused) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _chart = new StatsStackedBarChart(StatsStackedBarChartProps{.embedded = _params.embedded}, this);
    layout->addWidget(_chart);
}

void YearlyChartCard::start() {
    // Set before listening, because a listener may report at once and showChartState pushes only
    // when started.
    _started = true;
    if (!_paused) {
        _chartSubscription = listenChart();
        _spanSubscription = listenDateSpan();
    }
    // Needed when paused as well, since no report would come to give the chart its texts and tap
    // handler.
    pushProps(/*always=*/true);
}

void YearlyChartCard::setPaused(bool paused) {
    // Without this, a repeated resume would listen anew for no reason.
    if (paused == _paused) return;
    _paused = paused;
    // Before start() the flag alone is enough, as start() reads it.
    if (!_started) return;
    if (paused) {
        // Only the listeners go; the stored data and date span stay and keep being shown.
        _chartSubscription.cancel();
        _spanSubscription.cancel();
        return;
    }
    _chartSubscription = listenChart();
    _spanSubscription = listenDateSpan();
}

QDateTime YearlyChartCard::requestAnchor() const {
    return yearlyChartRequestAnchor(_params.axis, _params.anchor, _params.selectedYear);
}

void YearlyChartCard::setParams(YearlyChartParams params) {
    // Compared before `_params` is replaced, since requestAnchor() reads the old ones. On the year
    // axis another selected year is no new request, because the anchor is fixed there.
    const bool newRequest = params.axis != _params.axis || params.ledger != _params.ledger ||
                            yearlyChartRequestAnchor(params.axis, params.anchor, params.selectedYear) != requestAnchor();
    const bool newLedger = params.ledger != _params.ledger;
    _params = std::move(params);
    if (newRequest) {
        // Another question: nothing of the old answer is shown.
        _chartSubscription.cancel();
        // Cleared before listening again: a listener that reports at once would otherwise have its
        // fresh state wiped.
        _data.reset();
        _isError = false;
        _reading = true;
        if (!_paused) _chartSubscription = listenChart();
    }
    // The span depends on the ledger alone, so a change of year or axis keeps it.
    if (newLedger) {
        _spanSubscription.cancel();
        _dateSpan.reset();
        if (!_paused) _spanSubscription = listenDateSpan();
    }
    pushProps(/*always=*/true);
}

void YearlyChartCard::showChartState(const AsyncValue<StatsChartData>& state) {
    // The previous value stays while a reload runs and after it failed.
    _data = state.value;
    // An error counts only when there is no value to show; after a failed reload the old bars
    // stay.
    _isError = state.hasError() && !state.hasValue();
    _reading = state.isLoading;
    if (_started) pushProps();
}

void YearlyChartCard::showDateSpan(const AsyncValue<std::optional<LedgerDateSpan>>& state) {
    _dateSpan = state.valueOr(std::nullopt);
    if (_started) pushProps();
}

namespace {

// Whether two pushes of one request would show the same: the tap and the
// year hooks do not change between them (setParams pushes in any case).
bool showsAlike(const StatsStackedBarChartProps& a, const StatsStackedBarChartProps& b) {
    return a.title == b.title && a.totalLabel == b.totalLabel && a.accentColor == b.accentColor && a.formatter == b.formatter &&
           a.isError == b.isError && a.emptyMessage == b.emptyMessage && a.errorMessage == b.errorMessage &&
           a.otherLabel == b.otherLabel && a.selectedYear == b.selectedYear && a.yearOptions == b.yearOptions &&
           bool(a.onYearChanged) == bool(b.onYearChanged) && a.embedded == b.embedded && a.resetKey == b.resetKey &&
           a.data == b.data;
}

}  // namespace

void YearlyChartCard::pushProps(bool always) {
    StatsStackedBarChartProps props;
    fillTexts(props);
    props.formatter = _container.read(currencyFormatterProvider);
    props.data = _data;
    props.isError = _isError;
    props.onBarTap = [this](const StatsChartBar& bar) { openBucketSearch(bar.bucket); };
    props.selectedYear = _params.selectedYear;
    const bool yearAxis = _params.axis == StatsChartAxis::year;
    // The year axis shows every year at once, so it gets neither choices nor a callback. Elsewhere
    // the choices are worked out only if the owner listens for a change.
    if (!yearAxis && _params.onYearChanged) props.yearOptions = yearChoices();
    if (!yearAxis) props.onYearChanged = _params.onYearChanged;
    props.embedded = _params.embedded;
    props.resetKey = StatsChartResetKey{_params.axis, _params.anchor, _params.selectedYear};
    // A reload reports its start and its end, and the date span does the
    // same beside it: only a change renders the chart again (a render sets
    // every text and lays the canvas out anew).
    if (!always && showsAlike(props, _chart->props())) return;
    _chart->setProps(std::move(props));
}

void YearlyChartCard::openBucketSearch(const StatsChartBucket& bucket) {
    // Logged before the navigator is looked up, so a tap counts even where no search can open.
    AnalyticsService::instance().logStatsCategoryTapped(analyticsLabel(bucket),
                                                        analyticsSource() + statsChartAxisName(_params.axis));
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        log::warning(u"StatsTab", QStringLiteral("chart bar tapped outside a navigator"));
        return;
    }
    navigator->push(searchLocation(bucket));
}

}  // namespace quillet
