/*
 * Stacks the parts of one loaded month and keeps the pie in step with four inputs: the analysis,
 * the previous month's amounts, the compare toggle and the currency formatter. A change in one of
 * them ends in updatePie(), which writes the stored members into the pie's options again. The
 * other parts get their parameters in the constructor, and the year chart can later be moved by
 * setSelectedYear(). Taps and year changes leave through the hooks, so this widget opens nothing
 * itself.
 */
#include "features/stats/presentation/desktop/monthly_report_sections.h"

#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/payment_method/presentation/desktop/payment_method_stats_section.h"
#include "features/stats/presentation/desktop/ledger_body_parts.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/widgets/category_pie_chart.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "features/stats/presentation/widgets/weekly_report_tabs.h"
#include "features/stats/presentation/widgets/yearly_expense_bar_chart.h"

#include <QVBoxLayout>

namespace quillet {

MonthlyReportSections::MonthlyReportSections(ProviderContainer& container, QDateTime month, BudgetCycle cycle, StatsPeriodRange range,
                                             LedgerRef ledger, int selectedYear, Hooks hooks, Navigator* navigator, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _month(std::move(month)),
      _cycle(std::move(cycle)),
      _ledger(std::move(ledger)),
      _hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("monthly_report_sections"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 0, 16, 0);
    _column->setSpacing(16);
    // Comes first because the order of these calls is the order on screen, and because
    // watchPieInputs() needs a pie to update.
    makePie();

    CycleHeatmapWidget::Options heatmap;
    heatmap.cycle = _cycle;
    heatmap.highlightOverspend = true;
    heatmap.ledger = _ledger;
    _heatmap = new CycleHeatmapWidget(_container, heatmap, this);
    _column->addWidget(_heatmap);

    _paymentMethods = new PaymentMethodStatsSection(_container, range.start(), range.effectiveEnd(), std::nullopt,
                                                    paymentMethodScopeFor(_ledger), this);
    _column->addWidget(_paymentMethods);
    _column->addWidget(weeklyReportSectionTitle(QStringLiteral("monthly_weekly_title"), this));
    _weeklyReport = new WeeklyReportTabs(_container, _month, _ledger, navigator, this);
    _column->addWidget(_weeklyReport);

    YearlyChartParams params;
    params.axis = StatsChartAxis::month;
    // The anchor is the start of 1 January of the selected year, so 2024 gives 2024-01-01 at the
    // start of the day. setSelectedYear() must keep the anchor and the year together in the same
    // way.
    params.anchor = QDate(selectedYear, 1, 1).startOfDay();
    params.selectedYear = selectedYear;
    params.onYearChanged = [this](int year) {
        // A hook may be left empty, and calling an empty std::function throws.
        if (_hooks.onYearChanged) _hooks.onYearChanged(year);
    };
    params.ledger = _ledger;
    _yearChart = new YearlyExpenseBarChart(_container, params, this);
    _column->addWidget(_yearChart);
    // Stays last: the first listener fires at once and runs updatePie() before the constructor
    // returns. No analysis has come by then, so the pie starts hidden.
    watchPieInputs();
}

QList<CategorySpending> MonthlyReportSections::categorySpendingOf(const CategoryAnalysisEntity& analysis) {
    QList<CategorySpending> categories;
    categories.reserve(analysis.categories.size());
    for (const CategoryAnalysisItem& item : analysis.categories)
        categories.append(CategorySpending{item.categoryId, item.categoryName, item.emoji, item.amount, item.percentage});
    return categories;
}

void MonthlyReportSections::showAnalysis(const CategoryAnalysisEntity& analysis) {
    // Kept as a member so that a change of toggle, currency or previous amounts can redraw the pie
    // without a new analysis.
    _categories = categorySpendingOf(analysis);
    updatePie();
}

void MonthlyReportSections::setSelectedYear(int year) {
    YearlyChartParams params = _yearChart->params();
    // A year change goes out through onYearChanged and the owner calls back here, so a chart
    // already on that year is left alone.
    if (params.selectedYear == year) return;
    params.selectedYear = year;
    params.anchor = QDate(year, 1, 1).startOfDay();
    _yearChart->setParams(params);
}

void MonthlyReportSections::makePie() {
    CategoryPieChart::Options options;
    options.onCategoryTap = [this](const CategorySpending& category) {
        if (_hooks.onCategoryTap) _hooks.onCategoryTap(category, QStringLiteral("pie_chart"));
    };
    options.onOtherTap = [this](const QList<CategorySpending>& rest) {
        if (_hooks.onOtherTap) _hooks.onOtherTap(rest);
    };
    // Passes the current pie, null on the first call, and adopts the one returned. The options
    // hold just the tap callbacks, so updatePie() has to follow to bring the data.
    _pie = placeMonthCategoryPie(_container, std::move(options), QStringLiteral("monthly_category_pie"), _column, _pie, this);
}

void MonthlyReportSections::watchPieInputs() {
    const QDate first = _month.date();
    // The key names the month shown, not the one before it: for March 2024 it holds 3 and 2024,
    // month first.
    _container.listen(
        ledgerPreviousCalendarMonthAmountsProvider(LedgerYearMonthKey{_ledger, first.month(), first.year()}), this,
        [this](const AsyncValue<QMap<QString, qint64>>& state) {
            // An error clears the amounts even if an earlier value is still there, so the pie does
            // not compare against figures whose reload failed.
            _previousAmounts = state.hasValue() && !state.hasError() ? std::optional(*state) : std::nullopt;
            updatePie();
        },
        /*fireImmediately=*/true);
    connect(_container.read(compareToggleProvider).get(), &CompareToggleNotifier::stateChanged, this, [this](bool) { updatePie(); });
    // A new currency writes every amount again: the donut takes its formatter when it is made.
    _container.listen(
        currencyFormatterProvider, this,
        [this](const auto&) {
            // _pie may point to a new widget after this, so updatePie() must come second to fill
            // that one.
            makePie();
            updatePie();
        },
        /*fireImmediately=*/false);
}

void MonthlyReportSections::updatePie() {
    // Starting from the pie's own options keeps the tap callbacks given in makePie().
    CategoryPieChart::Options options = _pie->options();
    options.categories = _categories;
    options.previousAmounts = _previousAmounts;
    options.isCompareMode = _container.read(compareToggleProvider)->state();
    _pie->setOptions(std::move(options));
    // Without categories there is no donut, not even its spacing.
    _pie->setVisible(!_categories.isEmpty());
}

}  // namespace quillet
