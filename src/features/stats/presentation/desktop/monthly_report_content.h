#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/monthly_review_entity.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QWidget>

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class MonthlyReportLoader;
class MonthlyReportSections;
class Navigator;
class WeeklyReportTabs;

// The expense view of one calendar month of a ledger: under its refresh
// row and the summary header, a progress indicator while a visible load
// runs, the error view (a fixed text and Retry) after a failed one, or the
// month's sections. Data changes, the refresh button and F5 reload quietly
// while the sections stay on screen.
class MonthlyReportContent : public QWidget {
public:
    MonthlyReportContent(ProviderContainer& container, QDateTime month, LedgerRef ledger, StatsPeriodRange range, QWidget* header,
                         Navigator* navigator = nullptr, QWidget* parent = nullptr);

    // The host's rebuild for another month: a new range and header; a
    // visible load unless the month's day is the same.
    void setMonth(const QDateTime& month, const StatsPeriodRange& range, QWidget* header);
    MonthlyReportLoader* loader() const { return _loader; }
    QWidget* header() const { return _header; }
    MonthlyReportSections* sections() const { return _sections; }
    WeeklyReportTabs* weeklyReport() const;
    QToolButton* refreshButton() const { return _refreshButton; }
    // What the refresh button and F5 run: a new statistics source, the
    // summary again and a quiet reload. Only the loaded month offers it.
    QCoro::Task<void> refresh();

    // The search of one category over the month up to today (or its last day).
    QString cycleSearchUrl(const QString& categoryId) const;
    // Sends `stats_category_tapped` and opens the category's search.
    void tapCategory(const CategorySpending& category, const QString& source);
    // The sheet of the categories the donut merged; a tapped row closes it
    // and then counts as a tap from "category_list".
    QCoro::Task<void> showOtherCategoriesSheet(QList<CategorySpending> categories);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void showState(QWidget* stateView);
    QWidget* makeProgressView();
    QWidget* makeErrorView();
    void ensureSections();
    void logSectionView();
    void push(const QString& location);

    ProviderContainer& _container;
    LedgerRef _ledger;
    StatsPeriodRange _range;
    Navigator* _navigator;
    MonthlyReportLoader* _loader = nullptr;
    QVBoxLayout* _column = nullptr;
    QToolButton* _refreshButton = nullptr;
    QWidget* _header = nullptr;
    QWidget* _stateView = nullptr;
    MonthlyReportSections* _sections = nullptr;
    bool _refreshing = false;
};

}  // namespace quillet
