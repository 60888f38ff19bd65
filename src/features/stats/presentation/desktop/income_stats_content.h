#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "models/income.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillet {

class IncomeBarChart;
class IncomeWeeklyReport;
class Navigator;

// The income view of one calendar month of a ledger: the summary header,
// the year chart of incomes and the weekly report of the month's incomes
// up to today.
class IncomeStatsContent : public QWidget {
public:
    IncomeStatsContent(ProviderContainer& container, QDateTime month, QWidget* header, LedgerRef ledger, Navigator* navigator = nullptr,
                       QWidget* parent = nullptr);

    // The host's rebuild for another month. A year picked in the chart
    // stays while the month stays in the same year.
    void setMonth(const QDateTime& month, QWidget* header);
    int selectedYear() const { return _selectedYear; }
    IncomeBarChart* yearChart() const { return _yearChart; }
    IncomeWeeklyReport* weeklyReport() const { return _weeklyReport; }
    QLabel* weeklyTitle() const { return _weeklyTitle; }
    // The incomes the weekly report shows: those of the month up to today.
    static QList<Income> incomesUpToToday(const QList<Income>& incomes, const QDateTime& monthEnd, const QDateTime& now);

private:
    void watchIncomes();
    void showIncomes(const AsyncValue<QList<Income>>& state);
    void applyYear();

    ProviderContainer& _container;
    QDateTime _month;
    LedgerRef _ledger;
    Navigator* _navigator;
    int _selectedYear = 0;
    Subscription _incomes;
    QVBoxLayout* _column = nullptr;
    QWidget* _header = nullptr;
    IncomeBarChart* _yearChart = nullptr;
    QLabel* _weeklyTitle = nullptr;
    IncomeWeeklyReport* _weeklyReport = nullptr;
};

}  // namespace quillet
