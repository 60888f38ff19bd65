#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/stats_date_range.h"
#include "models/income.h"
#include "models/income_category.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class IncomeBarChart;
class IncomeCycleSections;
class IncomeWeeklyReport;
class Navigator;

// The income view of one calendar month of a ledger, built from the state
// objects it watches: the summary header; once the header's card has
// settled, the month's incomes up to today (the donut by category, the
// heatmap and the weekly rows; a message without any) and the year chart
// of incomes. A reload keeps the earlier incomes on screen. The refresh
// button and F5 load everything but the categories again.
class IncomeStatsContent : public QWidget {
public:
    IncomeStatsContent(ProviderContainer& container, QDateTime month, QWidget* header, LedgerRef ledger, Navigator* navigator = nullptr,
                       QWidget* parent = nullptr);

    // The host's rebuild for another month. A year picked in the chart
    // stays while the month stays in the same year.
    void setMonth(const QDateTime& month, QWidget* header);
    int selectedYear() const { return _selectedYear; }
    IncomeBarChart* yearChart() const { return _yearChart; }
    IncomeCycleSections* sections() const { return _sections; }
    IncomeWeeklyReport* weeklyReport() const;
    QWidget* weeklyTitle() const;
    QLabel* messageCard() const { return _message; }
    QWidget* progress() const { return _progress; }
    QToolButton* refreshButton() const { return _refreshButton; }

    // The calendar month shown, and its query range (cut at the end of today).
    BudgetCycle cycle() const;
    StatsDateRange queryRange() const;
    // The income search of the whole month, for one category (none for the
    // incomes without a known category).
    QString categorySearchUrl(const QString& categoryId) const;
    void refresh();
    // The sheet of the categories the donut merged; a tapped row closes it,
    // then opens its search.
    QCoro::Task<void> showOtherCategoriesSheet(QList<CategorySpending> categories);

    // The incomes the sections show: those of the month up to today.
    static QList<Income> incomesUpToToday(const QList<Income>& incomes, const QDateTime& monthEnd, const QDateTime& now);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void watch();
    void render();
    void showMessage(const QString& text);
    void ensureYearChart();
    void ensureSections();
    void applyYear();
    void openCategory(const QString& categoryId);

    ProviderContainer& _container;
    QDateTime _month;
    LedgerRef _ledger;
    Navigator* _navigator;
    int _selectedYear = 0;
    Subscription _incomesSubscription;
    Subscription _settledSubscription;
    Subscription _categoriesSubscription;
    Subscription _previousSubscription;
    QVBoxLayout* _column = nullptr;
    QToolButton* _refreshButton = nullptr;
    QWidget* _header = nullptr;
    QWidget* _progress = nullptr;
    QLabel* _message = nullptr;
    IncomeCycleSections* _sections = nullptr;
    IncomeBarChart* _yearChart = nullptr;
};

}  // namespace quillet
