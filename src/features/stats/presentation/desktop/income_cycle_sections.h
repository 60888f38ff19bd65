#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "models/income.h"
#include "models/income_category.h"
#include "platform/state/provider_container.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quillet {

class CategoryPieChart;
class CycleHeatmapWidget;
class IncomeWeeklyReport;
class Navigator;

// The incomes of one month cycle, in order: the donut by income category
// (none when the total is not above zero), the compact income heatmap of
// the days and the weekly rows. Built once per cycle; each change hands it the
// kept incomes and what the donut compares with (`setInputs`).
class IncomeCycleSections : public QWidget {
public:
    struct Inputs {
        QList<Income> incomes;
        QList<IncomeCategory> categories;  // empty while they load: every income is "Other"
        std::optional<QMap<QString, qint64>> previousAmounts;
        bool compare = false;
    };
    struct Hooks {
        std::function<void(const CategorySpending&)> onCategoryTap;
        std::function<void(const QList<CategorySpending>&)> onOtherTap;
    };

    IncomeCycleSections(ProviderContainer& container, BudgetCycle cycle, LedgerRef ledger, Hooks hooks, Navigator* navigator,
                        QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const BudgetCycle& cycle() const { return _cycle; }
    CategoryPieChart* pieChart() const { return _pie; }
    CycleHeatmapWidget* heatmap() const { return _heatmap; }
    QWidget* weeklyTitle() const { return _weeklyTitle; }
    IncomeWeeklyReport* weeklyReport() const { return _weeklyReport; }

    // Each calendar day with income, its real sum rounded once, days ascending.
    static QList<DailyTrendData> dailyIncomeOf(const QList<Income>& incomes);

private:
    void makePie();

    ProviderContainer& _container;
    BudgetCycle _cycle;
    LedgerRef _ledger;
    Hooks _hooks;
    QVBoxLayout* _column = nullptr;
    Inputs _inputs;
    CategoryPieChart* _pie = nullptr;
    CycleHeatmapWidget* _heatmap = nullptr;
    QWidget* _weeklyTitle = nullptr;
    IncomeWeeklyReport* _weeklyReport = nullptr;
};

}  // namespace quillet
