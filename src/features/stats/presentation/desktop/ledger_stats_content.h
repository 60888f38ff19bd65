#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/stats_entry_type.h"
#include "features/stats/domain/stats_period_mode.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QWidget>

namespace quillet {

class IncomeStatsContent;
class MonthlyReportContent;
class Navigator;

// One month of a ledger in the statistics tab: its incomes or its
// expenses, under the ledger's summary header. The body's view key names
// the entry type and the ledger, so another ledger starts afresh.
class LedgerStatsContent : public QWidget {
public:
    LedgerStatsContent(ProviderContainer& container, LedgerRef ledger, StatsPeriodRange range, StatsPeriodMode mode,
                       StatsEntryType entryType, Navigator* navigator = nullptr, QWidget* parent = nullptr);

    // The tab's rebuild for another month of the same ledger and entry type.
    void setRange(const StatsPeriodRange& range);
    QWidget* body() const { return _body; }
    IncomeStatsContent* incomeContent() const;
    MonthlyReportContent* expenseContent() const;
    static QString bodyKey(StatsEntryType entryType, const LedgerRef& ledger);

private:
    QWidget* makeHeader();

    ProviderContainer& _container;
    LedgerRef _ledger;
    StatsPeriodRange _range;
    StatsPeriodMode _mode;
    StatsEntryType _entryType;
    Navigator* _navigator;
    QWidget* _body = nullptr;
};

}  // namespace quillet
