#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quillet {

class CategoryPieChart;
class CycleHeatmapWidget;
class Navigator;
class PaymentMethodStatsSection;
class WeeklyReportTabs;
class YearlyExpenseBarChart;

// The loaded month of the expense body, in order: the category donut with
// the month before to compare, the compact heatmap with over-spending marks,
// the payment methods, the weekly report and the year's bar chart. Built
// once per month; a reload hands it the new analysis, and the parts that
// follow their own state objects (heatmap, payment methods, weeks, year
// chart) are left alone.
class MonthlyReportSections : public QWidget {
public:
    struct Hooks {
        std::function<void(const CategorySpending&, const QString& source)> onCategoryTap;
        std::function<void(const QList<CategorySpending>&)> onOtherTap;
        std::function<void(int)> onYearChanged;
    };

    MonthlyReportSections(ProviderContainer& container, QDateTime month, BudgetCycle cycle, StatsPeriodRange range, LedgerRef ledger,
                          int selectedYear, Hooks hooks, Navigator* navigator, QWidget* parent = nullptr);

    void showAnalysis(const CategoryAnalysisEntity& analysis);
    void setSelectedYear(int year);
    const QDateTime& month() const { return _month; }

    CategoryPieChart* pieChart() const { return _pie; }
    CycleHeatmapWidget* heatmap() const { return _heatmap; }
    PaymentMethodStatsSection* paymentMethods() const { return _paymentMethods; }
    WeeklyReportTabs* weeklyReport() const { return _weeklyReport; }
    YearlyExpenseBarChart* yearChart() const { return _yearChart; }
    // The analysis' categories as the donut takes them.
    static QList<CategorySpending> categorySpendingOf(const CategoryAnalysisEntity& analysis);

private:
    void watchPieInputs();
    void makePie();
    void updatePie();

    ProviderContainer& _container;
    QDateTime _month;
    BudgetCycle _cycle;
    LedgerRef _ledger;
    Hooks _hooks;
    QVBoxLayout* _column = nullptr;
    QList<CategorySpending> _categories;
    std::optional<QMap<QString, qint64>> _previousAmounts;
    CategoryPieChart* _pie = nullptr;
    CycleHeatmapWidget* _heatmap = nullptr;
    PaymentMethodStatsSection* _paymentMethods = nullptr;
    WeeklyReportTabs* _weeklyReport = nullptr;
    YearlyExpenseBarChart* _yearChart = nullptr;
};

}  // namespace quillet
