/*
 * Shows one calendar month of incomes by turning the month's provider value into tiles, a category
 * panel and the year's chart. watch() ties the widget to the provider of the chosen month and
 * draws at once with what is there; later reports are stored and drawn together on the next event
 * loop turn. render() falls back to the progress view while there are no incomes, and otherwise
 * cuts the list at the end of the range, computes the figures and hands everything to the layout.
 * The panel is reused within a month and the chart card within a year.
 */
#include "features/stats/presentation/desktop/desktop_income_stats_content.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/income_key_figures.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/desktop/desktop_income_category_panel.h"
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"
#include "features/stats/presentation/income_stats_providers.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quillet {

namespace {

QString monthlyIncomeChartTitle(int year) {
    const QString word = DesktopIncomeStatsLayout::incomeWord();
    const QString number = QString::number(year);
    return tr3(number + QStringLiteral("년 월별 ") + word + QStringLiteral(" 추이"),
               number + QStringLiteral("年 月別") + word + QStringLiteral("推移"),
               number + QStringLiteral(" monthly ") + word.toLower() + QStringLiteral(" trend"));
}

}  // namespace

DesktopIncomeStatsContent::DesktopIncomeStatsContent(ProviderContainer& container, int year, int month, Navigator* navigator,
                                                     QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator), _year(year), _month(month) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _layout = new DesktopIncomeStatsLayout(this);
    layout->addWidget(_layout);
    watch();
}

void DesktopIncomeStatsContent::setMonth(int year, int month) {
    if (year == _year && month == _month) return;
    // The chart's title and parameters depend on the year alone, so going from March to April
    // keeps the card and only a new year needs another one.
    const bool sameYear = year == _year;
    _year = year;
    _month = month;
    if (!sameYear && _chartCard) {
        _chartCard->deleteLater();
        _chartCard = nullptr;
    }
    watch();
}

void DesktopIncomeStatsContent::watch() {
    // The old month is let go first, so that a late report of it can't fill in the values of the
    // new one. Clearing both lists makes render() show progress unless the new month has a value
    // already.
    _incomesSubscription.cancel();
    _incomes.reset();
    _previousIncomes.reset();
    // Both months come out of the year chart's read where it covers them.
    const FutureProvider<MonthlyIncomeAmounts>& months = monthlyIncomeAmountsProvider(CalendarMonthKey{_month, _year});
    const auto take = [this](const AsyncValue<MonthlyIncomeAmounts>& state) {
        _incomes = state.hasValue() ? std::optional(state->month) : std::nullopt;
        _previousIncomes = state.hasValue() ? std::optional(state->previous) : std::nullopt;
    };
    // Listens without an immediate call and reads the value itself below, so that the first
    // render() runs directly instead of a turn later through renderLater().
    _incomesSubscription = _container.listen(
        months, this,
        [this, take](const AsyncValue<MonthlyIncomeAmounts>& state) {
            take(state);
            renderLater();
        },
        /*fireImmediately=*/false);
    take(_container.read(months));
    render();
}

void DesktopIncomeStatsContent::renderLater() {
    // Both months' incomes change together on a save: one render for both.
    if (_renderScheduled) return;
    _renderScheduled = true;
    // The timer is bound to `this`, so it doesn't fire once the widget is gone. The flag is
    // cleared before render(), and a report arriving after that schedules a new turn.
    QTimer::singleShot(0, this, [this] {
        _renderScheduled = false;
        render();
    });
}

void DesktopIncomeStatsContent::render() {
    if (!_incomes) {
        // Forgets the last drawing, so that the same incomes coming back after the progress view
        // are drawn again.
        _rendered.reset();
        _layout->showProgress();
        return;
    }
    // Values that report again unchanged leave the tiles and the panel.
    const Rendered inputs{_year, _month, *_incomes, _previousIncomes};
    // The isLoading() check matters because equal inputs may only be skipped while the figures are
    // really on screen.
    if (_rendered && *_rendered == inputs && !_layout->isLoading()) return;
    _rendered = inputs;
    const BudgetCycle cycle = calendarMonthCycle(_year, _month);
    const StatsDateRange range = resolveLedgerRangeForCycle(cycle, Clock::current().now());
    QList<Income> shown;
    const qint64 shownUntil = range.end.toMSecsSinceEpoch();  // one local-time conversion, not one per income
    // Newest first: when the newest is shown, all are, and the list is shared, not copied.
    if (_incomes->isEmpty() || _incomes->first().date <= shownUntil) {
        shown = *_incomes;
    } else {
        for (const Income& income : *_incomes)
            if (income.date <= shownUntil) shown.append(income);
    }
    // Days by calendar date: a month with a daylight-saving change keeps its length.
    const IncomeKeyFigures figures = incomeKeyFigures(shown, calendarDaysBetween(range.start, range.end));
    std::optional<qint64> change;
    // Both sides are rounded totals, so the difference matches the figures shown: 1200 against
    // 1000 gives 200. Without a month before, `change` stays empty and the tile shows a dash with
    // the rising icon and colour.
    if (_previousIncomes) change = figures.total - roundedIncomeTotal(*_previousIncomes);

    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    QList<DesktopIncomeStatsLayout::TileFigure> tiles = DesktopIncomeStatsLayout::baseTiles(figures, *formatter);
    const bool rising = !change || *change >= 0;
    const QString changeText =
        !change ? QStringLiteral("-") : (*change < 0 ? QStringLiteral("-") : QStringLiteral("+")) + formatter->format(*change);
    tiles.append({tr3(QStringLiteral("전월 대비"), QStringLiteral("前月比"), QStringLiteral("vs last month")), changeText,
                  rising ? QStringLiteral("trending_up") : QStringLiteral("trending_down"),
                  rising ? AppColors::success : AppColors::amber});

    // The month's panel stays across saves and takes the new incomes; another
    // month compares with another one and gets a panel of its own.
    const CalendarMonthKey key{_month, _year};
    // The cast holds because render() is the one place that gives this layout a panel, and it
    // passes no other type.
    auto* panel = static_cast<DesktopIncomeCategoryPanel*>(_layout->panel());
    if (panel && panel->compareKey() == key) {
        panel->setIncomes(shown, figures.total, range.start, range.end);
    } else {
        // Built without a parent; it gets one when the layout places it. The panel it replaces is
        // hidden and deleted in showFigures().
        panel = new DesktopIncomeCategoryPanel(_container, shown, figures.total, range.start, range.end, key, _navigator);
    }
    if (!_chartCard) {
        YearlyChartParams params;
        params.axis = StatsChartAxis::month;
        // The anchor is the first of January whatever month is shown, which is what lets the card
        // serve the whole year.
        params.anchor = QDate(_year, 1, 1).startOfDay();
        params.selectedYear = _year;
        params.embedded = true;
        _chartCard = DesktopIncomeStatsLayout::chartCard(_container, monthlyIncomeChartTitle(_year), params);
    }
    _layout->showFigures(tiles, panel, _chartCard);
}

}  // namespace quillet
