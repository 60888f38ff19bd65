#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QWidget>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class LedgerSummaryCard;
class Navigator;

// The ledger summary card of a statistics period, with its links into the
// search and the budget report, and the share sheet of the period.
class LedgerStatsSummaryHeader : public QWidget {
public:
    LedgerStatsSummaryHeader(ProviderContainer& container, LedgerRef ledger, StatsPeriodRange range, bool showIncome,
                             Navigator* navigator = nullptr, QWidget* parent = nullptr);

    LedgerSummaryCard* card() const { return _card; }
    bool isSharing() const { return _sharing; }
    // Loads the categories of the period, then opens the share sheet.
    QCoro::Task<void> share();
    static QString budgetReportLink(const LedgerRef& ledger);

private:
    void watch();
    void refreshCard();
    void push(const QString& location);

    ProviderContainer& _container;
    LedgerRef _ledger;
    StatsPeriodRange _range;
    bool _showIncome;
    Navigator* _navigator;
    LedgerSummaryCard* _card = nullptr;
    bool _sharing = false;
};

}  // namespace quillet
