/*
 * Shows the incomes of a period that stays fixed for the widget's lifetime, so a single
 * subscription made in the constructor is enough. Each report goes straight to render(), which
 * shows progress without a value and otherwise passes tiles, panel and chart card to the shared
 * layout. Panel and chart card are made at the first value and kept from then on; later reports
 * only bring the panel new incomes.
 */
#include "features/stats/presentation/desktop/desktop_period_income_stats_content.h"

#include "core/currency/currency_provider.h"
#include "features/stats/domain/income_key_figures.h"
#include "features/stats/presentation/desktop/desktop_income_category_panel.h"
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "l10n/app_language.h"

#include <QVBoxLayout>

namespace quillet {

namespace {

// The year appears in the weekly title only, as in "2024 weekly income trend"; the other wording
// leaves the argument unused.
QString periodIncomeChartTitle(StatsPeriodMode mode, int year) {
    const QString word = DesktopIncomeStatsLayout::incomeWord();
    if (mode == StatsPeriodMode::weekly) {
        const QString number = QString::number(year);
        return tr3(number + QStringLiteral("년 주별 ") + word + QStringLiteral(" 추이"),
                   number + QStringLiteral("年 週別") + word + QStringLiteral("推移"),
                   number + QStringLiteral(" weekly ") + word.toLower() + QStringLiteral(" trend"));
    }
    return tr3(QStringLiteral("연도별 ") + word + QStringLiteral(" 추이"), QStringLiteral("年別") + word + QStringLiteral("推移"),
               QStringLiteral("Yearly ") + word.toLower() + QStringLiteral(" trend"));
}

}  // namespace

DesktopPeriodIncomeStatsContent::DesktopPeriodIncomeStatsContent(ProviderContainer& container, StatsPeriodRange range,
                                                                 Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _range(std::move(range)), _navigator(navigator) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _layout = new DesktopIncomeStatsLayout(this);
    layout->addWidget(_layout);
    // Reports at once and so calls render() from within the constructor, which is why the layout
    // has to exist before this point.
    _container.listen(
        periodIncomesProvider(_range.queryRange()), this, [this](const auto& state) { render(state); },
        /*fireImmediately=*/true);
}

void DesktopPeriodIncomeStatsContent::render(const AsyncValue<QList<Income>>& state) {
    if (!state.hasValue()) {
        _layout->showProgress();
        return;
    }
    const QList<Income>& incomes = *state;
    // The daily average is taken over the elapsed days of the range, not over the days that have
    // incomes.
    const IncomeKeyFigures figures = incomeKeyFigures(incomes, _range.elapsedDays());
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // The period's panel stays across saves and takes the new incomes.
    auto* panel = static_cast<DesktopIncomeCategoryPanel*>(_layout->panel());
    // One panel serves for good, as neither the period nor the comparison can change. Without a
    // compare key it never gets amounts to compare with, and its switch stays hidden.
    if (panel) {
        panel->setIncomes(incomes, figures.total, _range.start(), _range.effectiveEnd());
    } else {
        panel = new DesktopIncomeCategoryPanel(_container, incomes, figures.total, _range.start(), _range.effectiveEnd(),
                                               std::nullopt, _navigator);
    }
    // A custom range gets no chart: _chartCard stays null and the layout shows the panel alone.
    if (!_chartCard && _range.mode() != StatsPeriodMode::custom) {
        YearlyChartParams params;
        params.axis = _range.mode() == StatsPeriodMode::weekly ? StatsChartAxis::week
                      : _range.mode() == StatsPeriodMode::monthly ? StatsChartAxis::month
                                                                  : StatsChartAxis::year;
        params.anchor = _range.start();
        // Year and anchor both come from the start of the range, so a week from 30 December to 5
        // January counts towards the year in which it begins.
        params.selectedYear = _range.start().date().year();
        params.embedded = true;
        _chartCard = DesktopIncomeStatsLayout::chartCard(_container, periodIncomeChartTitle(_range.mode(), params.selectedYear), params);
    }
    // Only the three base tiles are shown, with no change from an earlier period, so their number
    // stays the same and the layout updates them in place.
    _layout->showFigures(DesktopIncomeStatsLayout::baseTiles(figures, *formatter), panel, _chartCard);
}

}  // namespace quillet
