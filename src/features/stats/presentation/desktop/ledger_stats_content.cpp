/*
 * Hosts either the income or the expense month body of a ledger and drives it from the selected
 * period. The entry type given to the constructor decides which body is made; setRange later
 * passes a new period to that same body instead of building another. The summary header is made
 * here for each period and handed to the body.
 */
#include "features/stats/presentation/desktop/ledger_stats_content.h"

#include "features/stats/presentation/desktop/income_stats_content.h"
#include "features/stats/presentation/desktop/ledger_stats_summary_header.h"
#include "features/stats/presentation/desktop/monthly_report_content.h"

#include <QVBoxLayout>

namespace quillet {

LedgerStatsContent::LedgerStatsContent(ProviderContainer& container, LedgerRef ledger, StatsPeriodRange range, StatsPeriodMode mode,
                                       StatsEntryType entryType, Navigator* navigator, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _ledger(std::move(ledger)),
      _range(std::move(range)),
      _mode(mode),
      _entryType(entryType),
      _navigator(navigator) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_entryType == StatsEntryType::income) {
        _body = new IncomeStatsContent(_container, _range.start(), makeHeader(), _ledger, _navigator, this);
    } else {
        _body = new MonthlyReportContent(_container, _range.start(), _ledger, _range, makeHeader(), _navigator, this);
    }
    _body->setObjectName(bodyKey(_entryType, _ledger));
    layout->addWidget(_body);
}

// A ledger that is not shared gives monthly-income, a shared one with group id g1 gives
// monthly-income-g1. The group id is read only when the ledger is shared.
QString LedgerStatsContent::bodyKey(StatsEntryType entryType, const LedgerRef& ledger) {
    const QString suffix = ledger.isShared() ? QStringLiteral("-") + *ledger.sharedGroupId : QString();
    return (entryType == StatsEntryType::income ? QStringLiteral("monthly-income") : QStringLiteral("monthly-expense")) + suffix;
}

// Reads _range, so setRange has to store the new range before calling this. The header is made
// without a parent and is left to the body that receives it.
QWidget* LedgerStatsContent::makeHeader() {
    return new LedgerStatsSummaryHeader(_container, _ledger, _range, _entryType == StatsEntryType::income, _navigator);
}

void LedgerStatsContent::setRange(const StatsPeriodRange& range) {
    if (range == _range) return;
    _range = range;
    // At most one of the two accessors returns a body, so only one header is made per change.
    if (IncomeStatsContent* income = incomeContent()) income->setMonth(_range.start(), makeHeader());
    if (MonthlyReportContent* expense = expenseContent()) expense->setMonth(_range.start(), _range, makeHeader());
}

// The cast holds because the constructor picks the class of _body by the same _entryType.
IncomeStatsContent* LedgerStatsContent::incomeContent() const {
    return _entryType == StatsEntryType::income ? static_cast<IncomeStatsContent*>(_body) : nullptr;
}

MonthlyReportContent* LedgerStatsContent::expenseContent() const {
    return _entryType == StatsEntryType::expense ? static_cast<MonthlyReportContent*>(_body) : nullptr;
}

}  // namespace quillet
