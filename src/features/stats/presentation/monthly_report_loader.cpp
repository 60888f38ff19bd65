/*
 * Decides for each request whether a month's analysis must be loaded, and carries the load through
 * to the state that screens read after changed(). Requests pass through loadReview, which skips a
 * month already current, runs a visible load, or starts or joins a quiet one. loadReviewBody does
 * the work for both kinds: it awaits the ledger's service, the analysis and the card's figures,
 * and after each wait checks that the loader still exists and that no newer load has begun. The
 * data version read before a load shows afterwards whether it has to be repeated.
 */
#include "features/stats/presentation/monthly_report_loader.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/stats/data/ledger_stats_source_providers.h"
#include "features/stats/domain/calendar_month_cycle.h"
#include "features/stats/domain/category_analysis_service.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "features/stats/presentation/ledger_summary_providers.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/clock/clock.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kMonthlyReportLogTag = u"StatsTab";
constexpr qint64 kSilentRetryDelayMs = 1000;

// An empty date matches no day, which is how clearing _lastLoadedMonth forces a reload.
bool sameDay(const std::optional<QDateTime>& a, const QDateTime& b) {
    return a && a->date() == b.date();
}

// The service of the ledger, watched while it is awaited: an unwatched
// auto-dispose value could be released before it settles.
QCoro::Task<std::shared_ptr<CategoryAnalysisService>> analysisServiceOf(ProviderContainer& container, LedgerRef ledger) {
    const auto& provider = ledgerCategoryAnalysisServiceProvider(ledger);
    auto listener = std::make_unique<QObject>();
    container.listen(provider, listener.get(), [](const auto&) {});
    // The listener lasts until this coroutine ends; after that the returned shared_ptr keeps the
    // service alive.
    std::shared_ptr<CategoryAnalysisService> service = co_await container.future(provider);
    co_return service;
}

}  // namespace

MonthlyReportLoader::MonthlyReportLoader(ProviderContainer& container, QDateTime month, LedgerRef ledger, QObject* parent)
    : QObject(parent), _container(container), _month(std::move(month)), _ledger(std::move(ledger)) {}

void MonthlyReportLoader::start() {
    // A second call would add a second listener and reload twice for each data change.
    if (_started) return;
    _started = true;
    _selectedYear = _month.date().year();
    // Reports later changes only, since the load below already covers the current version.
    _container.listen(
        expenseDataVersionProvider, this, [this](const int&) { fireAndForget(reloadQuietly(), QStringLiteral("StatsTab")); },
        /*fireImmediately=*/false);
    fireAndForget(loadReview(), QStringLiteral("StatsTab"));
}

bool MonthlyReportLoader::takeMonthSectionView() {
    // True once, then false until setMonth moves to another date and clears the flag.
    if (_monthSectionLogged) return false;
    _monthSectionLogged = true;
    return true;
}

QCoro::Task<void> MonthlyReportLoader::reloadQuietly() {
    // Without this, loadReview could find the month current and return at once. The reload still
    // turns visible if there is no review to keep or an error is showing.
    _lastLoadedMonth.reset();
    return loadReview(false);
}

QCoro::Task<void> MonthlyReportLoader::retry() {
    _lastLoadedMonth.reset();
    return loadReview(true);
}

QCoro::Task<void> MonthlyReportLoader::refresh() {
    QPointer<MonthlyReportLoader> self(this);
    if (_ledger.isShared()) {
        _container.invalidate(ledgerStatsSourceProvider(_ledger));
    } else {
        try {
            const std::shared_ptr<SyncViewModel> sync = _container.read(syncViewModelProvider);
            co_await sync->syncNow();
        } catch (const std::exception& error) {
            // A failed sync is only logged; the reload below still runs on the data at hand.
            log::warning(kMonthlyReportLogTag, QStringLiteral("sync before refresh failed: ") + QString::fromUtf8(error.what()));
        }
        if (!self) co_return;
    }
    _lastLoadedMonth.reset();
    // The family is passed without a key, so this is not limited to the shown month. Otherwise the
    // prefetch could settle on a summary from before the refresh.
    _container.invalidate(ledgerPeriodSummaryProvider);
    co_await loadReview(false);
}

QCoro::Task<void> MonthlyReportLoader::loadReview(bool showLoading) {
    // Read before loading, so a change during the load leaves _loadedVersion behind: a load begun
    // at 4 stores 4 even if the data has reached 5, and the catch-up sees the gap.
    const int version = _container.read(expenseDataVersionProvider);
    if (sameDay(_lastLoadedMonth, _month) && _review && _loadedVersion >= version) co_return;
    // A quiet request also becomes visible when there is no analysis to keep on screen or an error
    // has to be cleared.
    if (showLoading || !_review || _errorText) {
        co_await loadReviewBody(version, /*quiet=*/false, ++_loadGeneration);
        co_return;
    }
    if (!_quietInFlight) {
        const int id = ++_quietInFlightId;
        // The load runs at once up to its first real wait. If it finishes here, quietLoad has
        // already done its clearing, and storing it now would leave later requests joining a
        // finished load.
        SharedTask<bool> running(quietLoad(version, ++_loadGeneration, id));
        // A load that settled without waiting has nothing left to share.
        if (!running.isDone()) _quietInFlight = running;
        co_await running;
        co_return;
    }
    // A copy, because quietLoad clears the member while this request is still waiting.
    const SharedTask<bool> joined = *_quietInFlight;
    co_await joined;
}

QCoro::Task<bool> MonthlyReportLoader::quietLoad(int version, int generation, int id) {
    QPointer<MonthlyReportLoader> self(this);
    co_await loadReviewBody(version, /*quiet=*/true, generation);
    // Clears only its own entry, and only if the loader outlived the wait.
    if (self && _quietInFlightId == id) _quietInFlight.reset();
    co_return true;
}

// If March loads as generation 3 and April then starts as 4, March's answer no longer matches.
// Joining a quiet load does not raise the number.
bool MonthlyReportLoader::isStaleLoad(int generation) const { return generation != _loadGeneration; }

QCoro::Task<void> MonthlyReportLoader::loadReviewBody(int version, bool quiet, int generation) {
    QPointer<MonthlyReportLoader> self(this);
    if (!quiet) {
        _loading = true;
        _errorText.reset();
        _review.reset();
        emit changed();
        // A slot connected to changed() may delete the loader, so members are off limits until
        // this check.
        if (!self) co_return;
    }
    // Copied because setMonth may change the member during the waits below.
    const QDateTime month = _month;
    const LedgerRef ledger = _ledger;
    const BudgetCycle cycle = calendarMonthCycle(month.date().year(), month.date().month());
    // Set before the load settles, so it names the requested month even if the load fails.
    _shownCycle = cycle;
    ProviderContainer& container = _container;

    std::optional<QString> caught;
    std::optional<Result<CategoryAnalysisEntity>> answer;
    try {
        std::shared_ptr<CategoryAnalysisService> service = co_await analysisServiceOf(container, ledger);
        if (!self || isStaleLoad(generation)) co_return;
        const StatsDateRange range = resolveLedgerRangeForCycle(cycle, Clock::current().now());
        Result<CategoryAnalysisEntity> analysis =
            co_await service->getAnalysis(range, stats::PeriodFilter::custom, /*excludeBudgetExcluded=*/true,
                                          /*includeBudgetInfo=*/false);
        if (!self || isStaleLoad(generation)) co_return;
        // The card's figures load before the analysis shows, so both appear at once.
        co_await prefetchLedgerCard(container, resolveLedgerRangeForCycle(cycle, Clock::current().now()), ledger);
        if (!self || isStaleLoad(generation)) co_return;
        answer = std::move(analysis);
    } catch (const std::exception& error) {
        caught = QString::fromUtf8(error.what());
    }
    if (!self || isStaleLoad(generation)) co_return;
    // Without an exception the answer is set, so reading it here is valid; an exception's text
    // takes precedence.
    const QString failure = caught ? *caught : (answer->isFailure() ? answer->message() : QString());
    if (!caught && answer->isSuccess()) {
        // All fields are set before changed() goes out, so its slots see one consistent state.
        _review = answer->value();
        _loading = false;
        _errorText.reset();
        _lastLoadedMonth = month;
        _loadedVersion = version;
        _retryScheduled = false;
        emit changed();
        if (self) catchUpWithDataVersion();
        co_return;
    }
    // The old review stays and changed() is not sent. _lastLoadedMonth is not set either, so a
    // reload that cleared it is not skipped on retry.
    if (quiet) {
        quietFailure(failure);
        co_return;
    }
    _errorText = failure;
    _loading = false;
    emit changed();
}

void MonthlyReportLoader::quietFailure(const QString& message) {
    log::debug(kMonthlyReportLogTag, QStringLiteral("silent reload failed: ") + message);
    scheduleSilentRetry();
}

void MonthlyReportLoader::scheduleSilentRetry() {
    // The flag stays set after the timer fires, so a retry that fails as well ends here instead of
    // starting another.
    if (_retryScheduled) return;
    _retryScheduled = true;
    // If another load has brought the month up to date by then, loadReview returns without
    // loading.
    singleShot(kSilentRetryDelayMs, this, [this] { fireAndForget(loadReview(false), QStringLiteral("StatsTab")); });
}

// A data change during a load joined that load, which read the older data:
// once it is shown, one more quiet reload catches up, after this turn.
// Only a shown review catches up; an error waits for the next request, so a
// ledger that keeps failing is not reloaded in a loop.
void MonthlyReportLoader::catchUpWithDataVersion() {
    // Queued because this is called from inside the finishing load: a direct reload would find
    // _quietInFlight still set and join that same load. Qt drops the call if the loader is
    // destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked when the call runs, since another load may have started or failed in
            // between.
            if (_loading || _errorText || !_review) return;
            if (_loadedVersion >= _container.read(expenseDataVersionProvider)) return;
            fireAndForget(reloadQuietly(), QStringLiteral("StatsTab"));
        },
        Qt::QueuedConnection);
}

void MonthlyReportLoader::setMonth(const QDateTime& month) {
    if (month.date() == _month.date()) return;
    const int oldYear = _month.date().year();
    _month = month;
    _monthSectionLogged = false;
    // A year picked with setSelectedYear survives moves within one year: March to May 2024 keeps a
    // picked 2022, while a move to January 2025 sets 2025.
    if (month.date().year() != oldYear) _selectedYear = month.date().year();
    fireAndForget(loadReview(), QStringLiteral("StatsTab"));
}

}  // namespace quillet
