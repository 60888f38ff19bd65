/*
 * Fills a monthly chart card with weekday bars and a tinted sentence about them. Both come from
 * one weekday pattern, computed from the trend's current daily figures, and are written with the
 * same currency formatter. Building creates the widgets and keeps pointers to the bars and the
 * sentence; refreshing puts new figures into those widgets instead of creating them again. The
 * pointers have to be cleared when the widgets go, because refreshing takes a set pointer as a
 * live widget.
 */
#include "features/stats/presentation/widgets/weekday_pattern_chart.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/presentation/monthly_chart_figures.h"
#include "features/stats/presentation/widgets/weekday_pattern_bars.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/measured_wrap_label.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

WeekdayPatternChart::WeekdayPatternChart(ProviderContainer& container, int year, int month, int seed, Navigator* navigator,
                                         QWidget* parent)
    : MonthlyChartCard(container,
                       tr3(QStringLiteral("요일별 지출 패턴"), QStringLiteral("曜日別支出パターン"), QStringLiteral("Spending by Weekday")),
                       QStringLiteral("bar_chart"), navigator, parent) {
    setObjectName(QStringLiteral("weekday_pattern_chart"));
    // Runs in the constructor body, where a virtual call reaches this class's overrides and the
    // two widget pointers have had their null defaults set; during the base constructor neither
    // holds.
    setPeriod(year, month, seed);
}

QWidget* WeekdayPatternChart::buildChart(const MonthlyTrendEntity& trend) {
    const WeekdayPattern pattern = WeekdayPattern::of(trend.currentDaily);
    const std::shared_ptr<const CurrencyFormatter> formatter = container().read(currencyFormatterProvider);
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _bars = new WeekdayPatternBars(pattern, formatter, box);
    // The stretch factor gives the bars the height that the insight box leaves over.
    layout->addWidget(_bars, 1);

    auto* insightBox = new QWidget(box);
    insightBox->setObjectName(QStringLiteral("weekday_pattern_insight_box"));
    insightBox->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the tint and the rounded corners on the box itself; without it the
    // icon and the text inside would take the rule too.
    insightBox->setStyleSheet(QStringLiteral("#weekday_pattern_insight_box { background: %1; border-radius: 8px; }")
                                  .arg(cssColour(row_painting::withAlpha(AppColors::primary, 0.1))));
    auto* row = new QHBoxLayout(insightBox);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(QStringLiteral("insights")), insightBox);
    icon->setFont(IconFont::font(16));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(AppColors::primary)));
    row->addWidget(icon);
    // Measured once per width: a new figure relays the whole page out, which asks its height several times.
    _insight = new MeasuredWrapLabel(pattern.insightText(*formatter), insightBox);
    dressPlainLabel(*_insight, QStringLiteral("weekday_pattern_insight"), 13);
    _insight->setStyleSheet(insightStyle());
    row->addWidget(_insight, 1);
    layout->addWidget(insightBox);

    return box;
}

bool WeekdayPatternChart::refreshChart(const MonthlyTrendEntity& trend) {
    // False tells the caller that there was no chart to update, as before the first build or after
    // forgetChart().
    if (!_bars || !_insight) return false;
    const WeekdayPattern pattern = WeekdayPattern::of(trend.currentDaily);
    const std::shared_ptr<const CurrencyFormatter> formatter = container().read(currencyFormatterProvider);
    _bars->setPattern(pattern, formatter);
    _insight->setText(pattern.insightText(*formatter));
    // The text colour of the theme now, as a new chart would take it.
    const QString style = insightStyle();
    // Setting a style sheet makes Qt restyle the widget even when the text is the same, so an
    // unchanged colour is skipped.
    if (_insight->styleSheet() != style) _insight->setStyleSheet(style);
    return true;
}

QString WeekdayPatternChart::insightStyle() const {
    return QStringLiteral("color: %1; background: transparent;").arg(cssColour(AppColors::of(this).textPrimary));
}

}  // namespace quillet
