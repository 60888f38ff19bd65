/*
 * Supplies the income side of a yearly chart card: which data to listen to, the texts and colour,
 * the years on offer and the search link behind a bar. Both listeners forward what arrives to
 * showChartState() and showDateSpan() and keep nothing here themselves. Axis, ledger and selected
 * year come from _params; the axis also picks the wording in fillTexts() and analyticsLabel().
 */
#include "features/stats/presentation/widgets/income_bar_chart.h"

#include "features/income/domain/income_search_nav.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"

#include <algorithm>

namespace quillet {

namespace {
constexpr QRgb kIncomeChartAccent = 0xFF22C55E;
}  // namespace

IncomeBarChart::IncomeBarChart(ProviderContainer& container, YearlyChartParams params, QWidget* parent)
    : YearlyChartCard(container, std::move(params), parent) {
    setObjectName(QStringLiteral("income_bar_chart"));
    // Called in this constructor's body, where virtual calls reach the overrides of this class;
    // during the base constructor they would not yet.
    start();
}

QString IncomeBarChart::unknownCategoryLabel() {
    return tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
}

Subscription IncomeBarChart::listenChart() {
    // The translated label is part of the key, next to the anchor, axis and ledger, so a listener
    // made under another language asks with its own label.
    return _container.listen(
        ledgerIncomeStatsChartDataProvider(
            LedgerIncomeChartKey{requestAnchor(), _params.axis, _params.ledger, unknownCategoryLabel()}),
        this, [this](const AsyncValue<StatsChartData>& state) { showChartState(state); }, /*fireImmediately=*/true);
}

Subscription IncomeBarChart::listenDateSpan() {
    return _container.listen(
        ledgerIncomeDateRangeProvider(_params.ledger), this,
        [this](const AsyncValue<std::optional<LedgerDateSpan>>& state) { showDateSpan(state); }, /*fireImmediately=*/true);
}

QList<int> IncomeBarChart::yearOptions(const std::optional<LedgerDateSpan>& span, int selectedYear, const QDateTime& now) {
    const int current = now.date().year();
    const int first = span ? span->minDate.date().year() : current;
    QList<int> years;
    // The selected year lies between both bounds, so the list is never empty. With now in 2025,
    // 2023 selected and incomes from 2021 it runs from 2025 to 2021; without incomes and with 2027
    // selected, from 2027 to 2025.
    for (int year = std::max(current, selectedYear); year >= std::min(selectedYear, first); --year) years << year;
    return years;
}

QList<int> IncomeBarChart::yearChoices() const {
    return yearOptions(dateSpan(), _params.selectedYear, Clock::current().now());
}

void IncomeBarChart::fillTexts(StatsStackedBarChartProps& props) const {
    // Used by the month axis alone, in its empty message, where the year stands first in Korean
    // and Japanese and last in English.
    const QString year = QString::number(_params.selectedYear);
    switch (_params.axis) {
        case StatsChartAxis::week:
            props.title = tr3(QStringLiteral("주별 수입"), QStringLiteral("週別収入"), QStringLiteral("Weekly Income"));
            props.emptyMessage = tr3(QStringLiteral("이 기간 수입 데이터가 없습니다"), QStringLiteral("この期間の収入データがありません"),
                                     QStringLiteral("No income data for this period"));
            break;
        case StatsChartAxis::month:
            props.title = tr3(QStringLiteral("연간 월별 수입"), QStringLiteral("年間月別収入"), QStringLiteral("Annual Monthly Income"));
            props.emptyMessage = tr3(year + QStringLiteral("년 수입 데이터가 없습니다"), year + QStringLiteral("年の収入データがありません"),
                                     QStringLiteral("No income data for ") + year);
            break;
        case StatsChartAxis::year:
            props.title = tr3(QStringLiteral("연도별 수입"), QStringLiteral("年別収入"), QStringLiteral("Yearly Income"));
            props.emptyMessage = tr3(QStringLiteral("수입 데이터가 없습니다"), QStringLiteral("収入データがありません"),
                                     QStringLiteral("No income data"));
            break;
    }
    props.totalLabel = tr3(QStringLiteral("연간 총 수입"), QStringLiteral("年間総収入"), QStringLiteral("Annual Total Income"));
    props.errorMessage = tr3(QStringLiteral("데이터 로드 실패"), QStringLiteral("データの読み込みに失敗しました"),
                             QStringLiteral("Failed to load data"));
    // Worded apart from unknownCategoryLabel(): the Korean texts differ, though the Japanese and
    // English ones read alike.
    props.otherLabel = tr3(QStringLiteral("그 외"), QStringLiteral("その他"), QStringLiteral("Other"));
    props.accentColor = QColor::fromRgba(kIncomeChartAccent);
}

QString IncomeBarChart::analyticsSource() const { return QStringLiteral("stats_income_chart_bar_"); }

// The month is the bare number in every language here, unlike the expense chart.
QString IncomeBarChart::analyticsLabel(const StatsChartBucket& bucket) const {
    // A bucket that starts in March gives "3"; the other axes use the shared bucket label.
    if (_params.axis == StatsChartAxis::month) return QString::number(bucket.start.date().month());
    return statsChartBucketLabel(_params.axis, bucket);
}

// Takes the bucket's own bounds and the chart's ledger, so the search covers the period the bar
// stands for.
QString IncomeBarChart::searchLocation(const StatsChartBucket& bucket) const {
    return IncomeSearchNav::rangeUrl(bucket.start, bucket.end, std::nullopt, _params.ledger);
}

}  // namespace quillet
