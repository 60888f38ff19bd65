#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QWidget>

class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class MonthlyReportLoader;
class Navigator;
class WeeklyReportTabs;

// The expense view of one calendar month of a ledger: the summary header
// over a progress indicator, an error, or the month's sections (the
// category breakdown and the weekly report). F5 refreshes it.
class MonthlyReportContent : public QWidget {
public:
    MonthlyReportContent(ProviderContainer& container, QDateTime month, LedgerRef ledger, StatsPeriodRange range, QWidget* header,
                         Navigator* navigator = nullptr, QWidget* parent = nullptr);

    // The host's rebuild for another month: a new range and header; a
    // visible load unless the month's day is the same.
    void setMonth(const QDateTime& month, const StatsPeriodRange& range, QWidget* header);
    MonthlyReportLoader* loader() const { return _loader; }
    QWidget* header() const { return _header; }
    WeeklyReportTabs* weeklyReport() const { return _weeklyReport; }
    QCoro::Task<void> refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void clearBody();

    ProviderContainer& _container;
    LedgerRef _ledger;
    StatsPeriodRange _range;
    Navigator* _navigator;
    MonthlyReportLoader* _loader = nullptr;
    QVBoxLayout* _column = nullptr;
    QWidget* _header = nullptr;
    QWidget* _body = nullptr;
    WeeklyReportTabs* _weeklyReport = nullptr;
};

}  // namespace quillet
