#include "features/stats/presentation/desktop/income_stats_content.h"

#include "core/currency/currency_provider.h"
#include "core/time/calendar.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/presentation/desktop/stats_scroll_column.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/widgets/income_bar_chart.h"
#include "features/stats/presentation/widgets/income_weekly_report.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

IncomeStatsContent::IncomeStatsContent(ProviderContainer& container, QDateTime month, QWidget* header, LedgerRef ledger,
                                       Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _month(std::move(month)), _ledger(std::move(ledger)), _navigator(navigator) {
    _selectedYear = _month.date().year();
    AnalyticsService::instance().logStatsSectionViewed(QStringLiteral("income_monthly"));
    _column = addStatsScrollColumn(this, QStringLiteral("income_stats_scroll"));
    _header = header;
    if (_header) _column->addWidget(_header);

    auto* sections = new QWidget(_column->parentWidget());
    auto* sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(16, 0, 16, 0);
    sectionsLayout->setSpacing(12);
    YearlyChartParams params;
    params.axis = StatsChartAxis::month;
    params.ledger = _ledger;
    params.selectedYear = _selectedYear;
    params.anchor = QDate(_selectedYear, 1, 1).startOfDay();
    params.onYearChanged = [this](int year) {
        _selectedYear = year;
        applyYear();
    };
    _yearChart = new IncomeBarChart(_container, params, sections);
    sectionsLayout->addWidget(_yearChart);
    _weeklyTitle = plainLabel(tr3(QStringLiteral("주간 리포트"), QStringLiteral("週間レポート"), QStringLiteral("Weekly Report")),
                              QStringLiteral("income_weekly_title"), sections, 16, QFont::Bold);
    sectionsLayout->addWidget(_weeklyTitle);
    _weeklyReport = new IncomeWeeklyReport(_container.read(currencyFormatterProvider), _navigator, sections);
    sectionsLayout->addWidget(_weeklyReport);
    _weeklyTitle->hide();
    _weeklyReport->hide();
    _column->addWidget(sections);
    _column->addStretch(1);
    watchIncomes();
}

void IncomeStatsContent::setMonth(const QDateTime& month, QWidget* header) {
    if (header && header != _header) {
        if (_header) _header->deleteLater();
        _header = header;
        _column->insertWidget(0, _header);
    }
    if (month.date() == _month.date()) return;
    const bool yearChanged = month.date().year() != _month.date().year();
    _month = month;
    if (yearChanged) {
        _selectedYear = month.date().year();
        applyYear();
    }
    watchIncomes();
}

void IncomeStatsContent::applyYear() {
    YearlyChartParams params = _yearChart->params();
    params.selectedYear = _selectedYear;
    params.anchor = QDate(_selectedYear, 1, 1).startOfDay();
    _yearChart->setParams(params);
}

QList<Income> IncomeStatsContent::incomesUpToToday(const QList<Income>& incomes, const QDateTime& monthEnd, const QDateTime& now) {
    const QDateTime limit = std::min(monthEnd, calendar::endOfDay(now.date()));
    QList<Income> kept;
    for (const Income& income : incomes) {
        if (income.date <= limit.toMSecsSinceEpoch()) kept.append(income);
    }
    return kept;
}

void IncomeStatsContent::watchIncomes() {
    _incomes.cancel();
    const BudgetCycle cycle = calendarMonthCycle(_month.date().year(), _month.date().month());
    _incomes = _container.listen(
        ledgerCycleIncomesProvider(LedgerCycleKey{cycle, _ledger}), this,
        [this](const AsyncValue<QList<Income>>& state) { showIncomes(state); }, /*fireImmediately=*/true);
}

void IncomeStatsContent::showIncomes(const AsyncValue<QList<Income>>& state) {
    if (!state.hasValue()) return;
    const BudgetCycle cycle = calendarMonthCycle(_month.date().year(), _month.date().month());
    const QList<Income> shown = incomesUpToToday(*state, cycle.end, Clock::current().now());
    const bool any = !shown.isEmpty();
    _weeklyTitle->setVisible(any);
    _weeklyReport->setReport(cycle, shown, _ledger);
    _weeklyReport->setVisible(any);
}

}  // namespace quillet
