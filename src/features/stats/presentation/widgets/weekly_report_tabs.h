#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/weekly_expense_data.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QTabBar;

namespace quillet {

class Navigator;
class WeeklyReportWeekView;

// The weeks of one calendar month of a ledger as tabs: each week's total,
// its change against the week before and a bar per day that opens the
// expense search of that day.
class WeeklyReportTabs : public QWidget {
public:
    enum class Shown { loading, error, empty, weeks };

    WeeklyReportTabs(ProviderContainer& container, QDateTime month, LedgerRef ledger, Navigator* navigator = nullptr,
                     QWidget* parent = nullptr);

    // The host's rebuild for another month or ledger.
    void setMonth(const QDateTime& month, const LedgerRef& ledger);

    Shown shown() const { return _shown; }
    int selectedIndex() const { return _selectedIndex; }
    QTabBar* tabBar() const { return _tabBar; }
    WeeklyReportWeekView* weekView() const { return _weekView; }
    const QList<WeeklyExpenseData>& weeks() const { return _weeks; }

    // The search of one day of the ledger.
    static QString daySearchLink(const QDate& day, const LedgerRef& ledger);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void watch();
    void render(const AsyncValue<QList<WeeklyExpenseData>>& state);
    void initTabs(int count);
    void showMessage(Shown shown, const QString& text, int height);
    void navigateToDate(const QDate& day);

    ProviderContainer& _container;
    QDateTime _month;
    LedgerRef _ledger;
    Navigator* _navigator;
    Subscription _subscription;
    Shown _shown = Shown::loading;
    int _selectedIndex = 0;
    QList<WeeklyExpenseData> _weeks;
    QStackedLayout* _stack = nullptr;
    QWidget* _messageBox = nullptr;
    QLabel* _message = nullptr;
    QWidget* _card = nullptr;
    QTabBar* _tabBar = nullptr;
    WeeklyReportWeekView* _weekView = nullptr;
};

}  // namespace quillet
