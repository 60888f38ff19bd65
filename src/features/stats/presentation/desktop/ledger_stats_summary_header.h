#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_item.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/domain/stats_period_range.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class LedgerSummaryCard;
struct ShareCardSheetSource;
class Navigator;

// The ledger summary card of a statistics period, with its links into the
// search and the budget report, and the share sheet of the period. It takes
// no space until both the period's summary and the has-any-income flag have
// arrived (an error counts as arrived); a reload keeps the figures shown.
class LedgerStatsSummaryHeader : public QWidget {
public:
    LedgerStatsSummaryHeader(ProviderContainer& container, LedgerRef ledger, StatsPeriodRange range, bool showIncome,
                             Navigator* navigator = nullptr, QWidget* parent = nullptr);

    LedgerSummaryCard* card() const { return _card; }
    bool isSharing() const { return _sharing; }
    // Whether the card is shown (false: the header takes no space).
    bool isShowingCard() const { return _showingCard; }
    // Loads the categories of the period, then opens the share sheet
    // without waiting for it. A tap while the categories load, or while the
    // sheet is open, does nothing: one sheet however often it is tapped.
    QCoro::Task<void> share();
    static QString budgetReportLink(const LedgerRef& ledger);
    // What the share sheet of the period gets: in progress while the
    // period's end is not past.
    static ShareCardSheetSource shareSource(const StatsPeriodRange& range, const LedgerRef& ledger, std::optional<PeriodLedgerSummary> summary,
                                            QList<CategoryAnalysisItem> categories);

private:
    void watch();
    void refreshCard();
    void push(const QString& location);
    QCoro::Task<void> presentSheet(ShareCardSheetSource source);

    ProviderContainer& _container;
    LedgerRef _ledger;
    StatsPeriodRange _range;
    bool _showIncome;
    Navigator* _navigator;
    LedgerSummaryCard* _card = nullptr;
    std::optional<PeriodLedgerSummary> _shownSummary;
    bool _showingCard = false;
    bool _sharing = false;
    bool _sheetOpen = false;
};

}  // namespace quillet
