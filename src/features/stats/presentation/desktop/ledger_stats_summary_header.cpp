/*
 * Shows a period's ledger summary on a card, turns its taps into search and budget links, and
 * gathers what the share sheet needs. The constructor builds the card, then watch() listens to two
 * providers, and refreshCard() rereads both on a change instead of using the value passed to the
 * callback. share() is a coroutine that marks the header as sharing, awaits the categories and
 * hands over to presentSheet(). The flags _sharing and _sheetOpen carry the guard against a second
 * tap across those waits.
 */
#include "features/stats/presentation/desktop/ledger_stats_summary_header.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/share_card/presentation/widgets/share_card_sheet.h"
#include "features/stats/domain/stats_period_label.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/range_category_analysis.h"
#include "features/stats/presentation/ledger_summary_search_nav.h"
#include "features/stats/presentation/widgets/ledger_summary_card.h"
#include "platform/clock/clock.h"

#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// A refused analysis shares no categories; only a thrown error is worth a log line.
QCoro::Task<QList<CategoryAnalysisItem>> shareCategoriesOf(ProviderContainer& container, LedgerRef ledger, StatsDateRange range) {
    // The ledger and range are by-value parameters, so they live in the coroutine's frame even if
    // the header goes away during the wait. The container is a reference and must outlive the
    // load.
    const Result<CategoryAnalysisEntity> analysis = co_await loadRangeCategoryAnalysis(container, std::move(ledger), range);
    if (analysis.isSuccess()) co_return analysis.value().categories;
    if (analysis.exception()) log::debug(u"ShareCard", QStringLiteral("category load failed: ") + analysis.message());
    co_return QList<CategoryAnalysisItem>{};
}

}  // namespace

LedgerStatsSummaryHeader::LedgerStatsSummaryHeader(ProviderContainer& container, LedgerRef ledger, StatsPeriodRange range, bool showIncome,
                                                   Navigator* navigator, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _ledger(std::move(ledger)),
      _range(std::move(range)),
      _showIncome(showIncome),
      _navigator(navigator) {
    setObjectName(QStringLiteral("ledger_stats_summary_header"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 8);
    const QDateTime start = _range.start();
    const QDateTime end = _range.effectiveEnd();
    LedgerSummaryCardProps props;
    props.periodDays = _range.elapsedDays();
    props.incomeMode = _showIncome;
    props.onExpenseTap = [this, start, end] { push(LedgerSummarySearchNav::expenseUrl(start, end, _ledger)); };
    props.onIncomeTap = [this, start, end] { push(LedgerSummarySearchNav::incomeUrl(start, end, _ledger)); };
    props.onNetTap = [this, start, end] { push(LedgerSummarySearchNav::netUrl(start, end, _ledger)); };
    props.onBudgetReportTap = [this] { push(budgetReportLink(_ledger)); };
    props.onShareTap = [this] { fireAndForget(share(), QStringLiteral("ShareCard")); };
    // The card has to exist before watch(), whose closing refreshCard() reads the card's props.
    _card = new LedgerSummaryCard(_container.read(currencyFormatterProvider), props, this);
    layout->addWidget(_card);
    watch();
}

QString LedgerStatsSummaryHeader::budgetReportLink(const LedgerRef& ledger) {
    return ledger.isShared() ? QStringLiteral("/shared/budget/report") : QStringLiteral("/budget/report?source=stats_ledger_card");
}

void LedgerStatsSummaryHeader::watch() {
    // The key must be built from the same three values as in refreshCard(); otherwise the header
    // would listen to one provider and read another.
    const LedgerRangeKey key{_range.effectiveEnd(), _ledger, _range.start()};
    // Neither listener fires at once, because the single refreshCard() at the end draws the first
    // state for both.
    _container.listen(
        ledgerPeriodSummaryProvider(key), this, [this](const auto&) { refreshCard(); }, /*fireImmediately=*/false);
    _container.listen(
        ledgerHasAnyIncomeProvider(_ledger), this, [this](const auto&) { refreshCard(); }, /*fireImmediately=*/false);
    refreshCard();
}

void LedgerStatsSummaryHeader::refreshCard() {
    const LedgerRangeKey key{_range.effectiveEnd(), _ledger, _range.start()};
    const AsyncValue<PeriodLedgerSummary> summary = _container.read(ledgerPeriodSummaryProvider(key));
    const AsyncValue<bool> hasAnyIncome = _container.read(ledgerHasAnyIncomeProvider(_ledger));
    // The state object keeps its earlier value while it reloads and after a failed reload.
    if (summary.hasValue()) _shownSummary = *summary;
    // An error settles the flag too. With a summary present and a failed flag, the card is shown
    // with hasAnyIncome false instead of staying hidden.
    const bool flagArrived = hasAnyIncome.hasValue() || hasAnyIncome.hasError();
    _showingCard = flagArrived && _shownSummary.has_value();
    if (_showingCard) {
        // Starting from the card's current props keeps the tap callbacks and the period days set
        // in the constructor.
        LedgerSummaryCardProps props = _card->props();
        props.summary = *_shownSummary;
        props.hasAnyIncome = !hasAnyIncome.hasError() && hasAnyIncome.hasValue() && *hasAnyIncome;
        props.isSharing = _sharing;
        _card->setProps(props);
    }
    setVisible(_showingCard);
}

void LedgerStatsSummaryHeader::push(const QString& location) {
    // Without a navigator from the constructor, one is looked up at the moment of the tap; if none
    // is found the tap does nothing.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(location);
}

QCoro::Task<void> LedgerStatsSummaryHeader::share() {
    if (_sharing || _sheetOpen) co_return;
    QPointer<LedgerStatsSummaryHeader> self(this);
    _sharing = true;
    refreshCard();
    const StatsDateRange range{_range.start(), _range.effectiveEnd()};
    ProviderContainer& container = _container;
    QList<CategoryAnalysisItem> categories = co_await shareCategoriesOf(container, _ledger, range);
    // The header may have been deleted during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    _sharing = false;
    refreshCard();
    // A QCoro task starts running when it is called, so _sheetOpen is already true when share()
    // ends, with no gap between the two guards.
    fireAndForget(presentSheet(shareSource(_range, _ledger, _shownSummary, std::move(categories))), QStringLiteral("ShareCard"));
}

// The categories may already be cached, so the flow can end before a
// second tap arrives: the open sheet guards as well.
QCoro::Task<void> LedgerStatsSummaryHeader::presentSheet(ShareCardSheetSource source) {
    QPointer<LedgerStatsSummaryHeader> self(this);
    _sheetOpen = true;
    co_await showShareCardSheet(window(), _container, std::move(source));
    if (self) _sheetOpen = false;
}

ShareCardSheetSource LedgerStatsSummaryHeader::shareSource(const StatsPeriodRange& range, const LedgerRef& ledger,
                                                           std::optional<PeriodLedgerSummary> summary, QList<CategoryAnalysisItem> categories) {
    ShareCardSheetSource source;
    source.entry = ledger.isShared() ? QStringLiteral("shared_ledger") : QStringLiteral("stats");
    source.summary = std::move(summary);
    source.categories = std::move(categories);
    source.periodLabel = formatStatsPeriodLabel(range);
    // An end equal to the current moment still counts as in progress. This compares the period's
    // full end, while the queries above use effectiveEnd().
    source.inProgress = range.end() >= Clock::current().now();
    source.periodDays = range.elapsedDays();
    return source;
}

}  // namespace quillet
