/*
 * Fills the common yearly chart card with a ledger's expenses. It turns the card's parameters into
 * a chart request and a date span request, passes both answers back to the card, and supplies
 * titles, messages and the list of years. When a bar is tapped, the card asks it for the log label
 * and for the search of that bar's period.
 */
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"

#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/ledger_summary_search_nav.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"

namespace quillet {

YearlyExpenseBarChart::YearlyExpenseBarChart(ProviderContainer& container, YearlyChartParams params, QWidget* parent)
    : YearlyChartCard(container, std::move(params), parent) {
    setObjectName(QStringLiteral("yearly_expense_bar_chart"));
    // Called here because virtual calls made while the base constructor runs would not reach this
    // class. Unless the parameters start paused, this already listens, with `_chartSource` still
    // empty.
    start();
}

Subscription YearlyExpenseBarChart::listenChart() {
    // Uses the normalised anchor rather than the one in the parameters, so all anchors of one year
    // lead to an equal key.
    const LedgerChartKey key{requestAnchor(), _params.axis, _params.ledger};
    // With fireImmediately the state can arrive during this call, before the card has stored the
    // returned subscription.
    return _container.listen(
        _chartSource ? _chartSource(key) : ledgerStatsChartDataProvider(key), this,
        [this](const AsyncValue<StatsChartData>& state) { showChartState(state); }, /*fireImmediately=*/true);
}

// Keyed by the ledger alone, which is why the card renews it only for another ledger.
Subscription YearlyExpenseBarChart::listenDateSpan() {
    return _container.listen(
        ledgerExpenseDateRangeProvider(_params.ledger), this,
        [this](const AsyncValue<std::optional<LedgerDateSpan>>& state) { showDateSpan(state); }, /*fireImmediately=*/true);
}

QList<int> YearlyExpenseBarChart::availableYears(const std::optional<LedgerDateSpan>& span, const QDateTime& now) {
    const int current = now.date().year();
    QList<int> years;
    // In 2025, with a first expense in 2022, this gives 2025, 2024, 2023, 2022.
    if (span)
        for (int year = current; year >= span->minDate.date().year(); --year) years << year;
    // Reached without a span and also when the first expense lies in a later year, where the loop
    // does not run; the selector thus has at least one entry.
    if (years.isEmpty()) years << current;
    return years;
}

// The clock is read at each call, so the list grows with the first push after New Year.
QList<int> YearlyExpenseBarChart::yearChoices() const { return availableYears(dateSpan(), Clock::current().now()); }

void YearlyExpenseBarChart::fillTexts(StatsStackedBarChartProps& props) const {
    const QString year = QString::number(_params.selectedYear);
    // Only the title and the empty message depend on the axis. A further axis needs its own case,
    // or both keep the defaults of the props.
    switch (_params.axis) {
        case StatsChartAxis::week:
            props.title = tr3(QStringLiteral("주별 지출"), QStringLiteral("週別支出"), QStringLiteral("Weekly Spending"));
            props.emptyMessage = tr3(QStringLiteral("이 기간 지출 데이터가 없습니다"), QStringLiteral("この期間の支出データがありません"),
                                     QStringLiteral("No expense data for this period"));
            break;
        case StatsChartAxis::month:
            props.title = tr3(QStringLiteral("연간 월별 지출"), QStringLiteral("年間月別支出"), QStringLiteral("Annual Monthly Spending"));
            // Names the selected year, as in "No expense data for 2024"; the other two axes do
            // without it.
            props.emptyMessage = tr3(year + QStringLiteral("년 지출 데이터가 없습니다"), year + QStringLiteral("年の支出データがありません"),
                                     QStringLiteral("No expense data for ") + year);
            break;
        case StatsChartAxis::year:
            props.title = tr3(QStringLiteral("연도별 지출"), QStringLiteral("年別支出"), QStringLiteral("Yearly Spending"));
            props.emptyMessage = tr3(QStringLiteral("지출 데이터가 없습니다"), QStringLiteral("支出データがありません"),
                                     QStringLiteral("No expense data"));
            break;
    }
    props.totalLabel = tr3(QStringLiteral("연간 총 지출"), QStringLiteral("年間合計支出"), QStringLiteral("Annual Total Spent"));
    props.errorMessage = tr3(QStringLiteral("데이터를 불러올 수 없습니다"), QStringLiteral("データを読み込めません"),
                             QStringLiteral("Unable to load data"));
    props.otherLabel = tr3(QStringLiteral("그 외"), QStringLiteral("その他"), QStringLiteral("Other"));
}

// Ends in an underscore because the card appends the axis name.
QString YearlyExpenseBarChart::analyticsSource() const { return QStringLiteral("stats_chart_bar_"); }

QString YearlyExpenseBarChart::analyticsLabel(const StatsChartBucket& bucket) const {
    return statsChartBucketLabel(_params.axis, bucket);
}

QString YearlyExpenseBarChart::searchLocation(const StatsChartBucket& bucket) const {
    // The bucket's own bounds limit the search, so it covers the period of the tapped bar whatever
    // the axis is.
    return LedgerSummarySearchNav::base(bucket.start, bucket.end, _params.ledger);
}

}  // namespace quillet
