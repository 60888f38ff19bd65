/*
 * Stacks the income donut, the day heatmap and the weekly report of one cycle in a single column
 * and feeds all three from the same list of incomes. The constructor builds the widgets without
 * data; setInputs fills them and can be called again whenever the incomes, the categories or the
 * comparison change. The last inputs stay in _inputs, because a currency change replaces the donut
 * and the new one has to be filled again. Cycle and ledger are fixed at construction, so another
 * month needs a new object.
 */
#include "features/stats/presentation/desktop/income_cycle_sections.h"

#include "core/currency/currency_provider.h"
#include "core/shell/compare_toggle_notifier.h"
#include "features/stats/domain/income_stats_builders.h"
#include "features/stats/presentation/desktop/ledger_body_parts.h"
#include "features/stats/presentation/widgets/category_pie_chart.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "features/stats/presentation/widgets/income_weekly_report.h"
#include "l10n/app_language.h"

#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace quillet {

IncomeCycleSections::IncomeCycleSections(ProviderContainer& container, BudgetCycle cycle, LedgerRef ledger, Hooks hooks,
                                         Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _cycle(std::move(cycle)), _ledger(std::move(ledger)), _hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("income_cycle_sections"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(16);
    // Placed first, at index 0 of the still empty column; the heatmap and the weekly rows are
    // appended below it.
    makePie();

    CycleHeatmapWidget::Options heatmap;
    heatmap.cycle = _cycle;
    heatmap.dailyData = QList<DailyTrendData>{};
    heatmap.title = tr3(QStringLiteral("주기별 일별 수입"), QStringLiteral("サイクル別日別収入"), QStringLiteral("Daily Income Heatmap"));
    heatmap.totalLabel = tr3(QStringLiteral("주기 총 수입"), QStringLiteral("サイクル総収入"), QStringLiteral("Cycle total income"));
    heatmap.searchQuerySuffix = QStringLiteral("&mode=income");
    heatmap.ledger = _ledger;
    _heatmap = new CycleHeatmapWidget(_container, heatmap, this);
    _heatmap->setObjectName(QStringLiteral("income_cycle_heatmap"));
    _column->addWidget(_heatmap);

    _weeklyTitle = weeklyReportSectionTitle(QStringLiteral("income_weekly_title"), this);
    _column->addWidget(_weeklyTitle);
    _weeklyReport = new IncomeWeeklyReport(_container.read(currencyFormatterProvider), navigator, this);
    _column->addWidget(_weeklyReport);

    _container.listen(
        currencyFormatterProvider, this,
        [this](const auto&) {
            // The new donut starts without categories, so the kept inputs are applied again right
            // after it is placed.
            makePie();
            setInputs(_inputs);
        },
        /*fireImmediately=*/false);
}

void IncomeCycleSections::makePie() {
    CategoryPieChart::Options options;
    options.title = tr3(QStringLiteral("카테고리별 수입"), QStringLiteral("カテゴリー別収入"), QStringLiteral("Income by Category"));
    options.isIncome = true;  // a rise against the month before reads as good
    options.onCategoryTap = [this](const CategorySpending& category) {
        if (_hooks.onCategoryTap) _hooks.onCategoryTap(category);
    };
    options.onOtherTap = [this](const QList<CategorySpending>& rest) {
        if (_hooks.onOtherTap) _hooks.onOtherTap(rest);
    };
    _pie = placeMonthCategoryPie(_container, std::move(options), QStringLiteral("income_category_pie"), _column, _pie, this);
}

// The map keeps its keys sorted, which gives the ascending days. Amounts are added as doubles and
// rounded at the end: two incomes of 10.4 on one day give 20.8 and so 21, where rounding each
// first would give 20.
QList<DailyTrendData> IncomeCycleSections::dailyIncomeOf(const QList<Income>& incomes) {
    std::map<QDate, double> sums;
    for (const Income& income : incomes) sums[income.dateTime().date()] += income.amount;
    QList<DailyTrendData> days;
    days.reserve(qsizetype(sums.size()));
    for (const auto& [day, sum] : sums) days.append(DailyTrendData{day.startOfDay(), std::llround(sum)});
    return days;
}

void IncomeCycleSections::setInputs(const Inputs& inputs) {
    _inputs = inputs;
    // Starts from the donut's current options, so the title and the callbacks set when it was made
    // survive.
    CategoryPieChart::Options options = _pie->options();
    options.categories = buildIncomeCategorySpending(inputs.categories, inputs.incomes, *_container.read(appLocalizationsProvider));
    options.previousAmounts = inputs.previousAmounts;
    options.isCompareMode = inputs.compare;
    _pie->setOptions(std::move(options));
    _pie->setVisible(!_pie->options().categories.isEmpty());
    _heatmap->setDailyData(dailyIncomeOf(inputs.incomes));
    _weeklyReport->setReport(_cycle, inputs.incomes, _ledger);
}

}  // namespace quillet
