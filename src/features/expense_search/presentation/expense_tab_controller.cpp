/*
 * Runs the searches of the expenses tab and holds their filters, results and selection. Filter
 * edits, the debounce timer, a newer data version and a return to personal scope lead to
 * performSearch, which awaits the ledger source, reads incomes, may publish a first screen, then
 * reads the full list and passes it to finish. A run compares its number with _searchGeneration
 * after waiting, so a superseded one leaves the results alone. Successful deletes do not edit the
 * list; they announce changed data, and the version listener searches again.
 */
#include "features/expense_search/presentation/expense_tab_controller.h"

#include "features/expense_search/presentation/expense_tab_rows_model.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/expense_search/domain/expense_list_head.h"
#include "core/constants/app_limits.h"
#include "core/shell/shell_providers.h"
#include "core/time/calendar.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_text_match.h"
#include "features/income/data/income_repository_provider.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

namespace quillet {

using namespace search;

namespace {

const auto kExpenseTabTag = QStringLiteral("ExpenseTab");

QDateTime lateEvening(const QDate& day) { return QDateTime(day, QTime(23, 59, 59)); }

// The month number may drop to zero or below, and normalizedDate carries it into the year before:
// from January 2025, three months back is month -2, which stands for 1 October 2024.
QDate firstOfMonthFrom(const QDate& today, int monthsBack) {
    return calendar::normalizedDate(today.year(), today.month() - monthsBack, 1);
}

}  // namespace

PeriodRange expenseTabPeriodRange(PeriodFilter period, const QDateTime& now, const std::optional<QDate>& customStart,
                                  const std::optional<QDate>& customEnd) {
    const QDate today = now.date();
    const QDateTime endOfThisMonth = lateEvening(calendar::lastDayOfMonth(today));
    switch (period) {
        case PeriodFilter::all: return {minExpenseDate(), lateEvening(QDate(2099, 12, 31))};
        case PeriodFilter::thisMonth: break;
        case PeriodFilter::lastMonth: {
            const QDate first = firstOfMonthFrom(today, 1);
            return {first.startOfDay(), lateEvening(calendar::lastDayOfMonth(first))};
        }
        // On 15 May this spans 1 February through 31 May: the three months before and the current
        // one.
        case PeriodFilter::last3Months: return {firstOfMonthFrom(today, 3).startOfDay(), endOfThisMonth};
        case PeriodFilter::custom:
            if (customStart && customEnd) return {customStart->startOfDay(), lateEvening(*customEnd)};
            break;
    }
    return {firstOfMonthFrom(today, 0).startOfDay(), endOfThisMonth};
}

ExpenseTabController::ExpenseTabController(ProviderContainer& container, DeleteExpense deleteExpense,
                                           DeleteIncome deleteIncome, QObject* parent)
    : QObject(parent), _container(container), _deleteExpense(std::move(deleteExpense)),
      _deleteIncome(std::move(deleteIncome)) {
    // The default deleters look the repository up at each call, not once here, and hold the
    // container by reference, so the container must outlive the controller.
    if (!_deleteExpense) {
        _deleteExpense = [&container](qint64 id) -> Result<void> {
            return container.read(expenseRepositoryProvider)->remove(id);
        };
    }
    if (!_deleteIncome) {
        _deleteIncome = [&container](const QString& id) -> Result<void> {
            return container.read(incomeRepositoryProvider)->remove(id);
        };
    }
    _debounce = Clock::current().createTimer(this);
    _debounce->setSingleShot(true);
    connect(_debounce.get(), &Timer::timeout, this, [this] { searchNow(); });
}

// Defined here because the header only forward-declares Timer, and unique_ptr needs the complete
// type to delete it.
ExpenseTabController::~ExpenseTabController() = default;

void ExpenseTabController::start() {
    _sourceSubscription = _container.listen(
        ledgerSearchSourceProvider(LedgerRef::personal()), this,
        [this](const AsyncValue<std::shared_ptr<LedgerSearchSource>>& value) {
            if (value.hasValue() && !value.isLoading) _source = *value;
        });
    // The listener is given just the new version, so the lambda keeps the last one itself,
    // starting from the version read here.
    int lastVersion = _container.read(expenseDataVersionProvider);
    _versionSubscription = _container.listen(expenseDataVersionProvider, this, [this, lastVersion](int next) mutable {
        onDataVersionChanged(lastVersion, next);
        lastVersion = next;
    });
    LedgerScope lastScope = _container.read(ledgerScopeProvider);
    _scopeSubscription = _container.listen(ledgerScopeProvider, this, [this, lastScope](LedgerScope next) mutable {
        const LedgerScope previous = std::exchange(lastScope, next);
        if (previous != next) onScopeChanged(next);
    });
    // Fired at once and before loadPersonalData, because performSearch looks at _hasAnyIncome to
    // decide whether to read incomes. A provider without a value counts as no income.
    _incomeSubscription = _container.listen(
        hasAnyIncomeProvider, this,
        [this](const AsyncValue<bool>& value) { setHasAnyIncome(value.hasValue() && *value); },
        /*fireImmediately=*/true);
    fireAndForget(loadPersonalData(), kExpenseTabTag);
}

bool ExpenseTabController::scopeIsPersonal() const {
    return _container.read(ledgerScopeProvider) == LedgerScope::personal;
}

// Leaving personal scope drops the selection and the Income segment but keeps the filters; a
// search still waiting stops at its next scope check.
void ExpenseTabController::onScopeChanged(LedgerScope next) {
    if (next == LedgerScope::shared) {
        _selectedIds.clear();
        _isSelectionMode = false;
        _showIncome = false;
        emit changed();
    } else {
        fireAndForget(loadPersonalData(), kExpenseTabTag);
    }
}

PeriodRange ExpenseTabController::periodRange() const {
    return expenseTabPeriodRange(_period, Clock::current().now(), _customStart, _customEnd);
}

QCoro::Task<std::shared_ptr<LedgerSearchSource>> ExpenseTabController::awaitSource() {
    const auto& provider = ledgerSearchSourceProvider(LedgerRef::personal());
    const AsyncValue<std::shared_ptr<LedgerSearchSource>> current = _container.read(provider);
    if (current.hasValue() && !current.isLoading) co_return *current;
    std::shared_ptr<LedgerSearchSource> awaited = co_await _container.future(provider);
    co_return awaited;
}

QCoro::Task<> ExpenseTabController::loadPersonalData() {
    if (!scopeIsPersonal()) co_return;
    // The controller may be destroyed while a co_await is suspended, so self is tested after each
    // one before a member is touched.
    QPointer<ExpenseTabController> self(this);
    try {
        const std::shared_ptr<LedgerSearchSource> from = co_await awaitSource();
        if (!self) co_return;
        _source = from;
        const Result<QList<Category>> loaded = co_await from->getCategories();
        if (!self || !scopeIsPersonal()) co_return;
        if (loaded.isSuccess()) {
            _categories = loaded.value();
            emit changed();
        } else {
            // Without categories the search still runs, and the earlier category list stays in
            // place.
            log::warning(kExpenseTabTag, QStringLiteral("카테고리 조회 실패: ") + loaded.message());
        }
    } catch (const std::exception& error) {
        log::warning(kExpenseTabTag, QStringLiteral("카테고리 조회 실패: ") + QString::fromUtf8(error.what()));
        // The exception may come out of an await that outlived the controller, and
        // scopeIsPersonal() below reads a member.
        if (!self) co_return;
    }
    if (!scopeIsPersonal()) co_return;
    co_await performSearch(true);
}

void ExpenseTabController::searchNow() { fireAndForget(performSearch(true), kExpenseTabTag); }

QCoro::Task<> ExpenseTabController::performSearch(bool withHead) {
    if (!scopeIsPersonal()) co_return;
    QPointer<ExpenseTabController> self(this);
    // This run already takes the text in _query, so a pending debounce would only repeat it.
    _debounce->stop();
    // Numbers the run: if run 4 is waiting when run 5 starts, run 4 finds 5 here and stops before
    // writing results.
    const int generation = ++_searchGeneration;
    _isLoading = true;
    _isPartial = false;
    _toggleAllWhenRead = false;
    emit changed();
    // self comes first so that nothing is read from a destroyed controller.
    auto stillCurrent = [&] { return self && _searchGeneration == generation && scopeIsPersonal(); };

    // What this run searches for, taken now: later edits start runs of their own.
    const PeriodRange range = periodRange();
    const QString trimmed = _query.trimmed();
    ExpenseCriteria criteria{_query, std::nullopt, ExpenseTypeFilter::all, _paymentMethodFilter, _sort, _ascending};
    if (!_selectedCategoryIds.isEmpty())
        criteria.categoryIds = QSet<QString>(_selectedCategoryIds.begin(), _selectedCategoryIds.end());
    // Incomes are read even while the Expense segment is shown, provided the user has any, so
    // incomeResults() is filled for both segments.
    const bool wantIncomes = _showIncome || _hasAnyIncome;
    SearchExecutedEvent event;
    event.hasCategoryFilter = !_selectedCategoryIds.isEmpty();
    event.hasDateFilter = _period != PeriodFilter::all;
    event.hasKeywordFilter = !trimmed.isEmpty();
    event.periodFilter = memberName(_period);

    try {
        const std::shared_ptr<LedgerSearchSource> from = co_await awaitSource();
        QList<Income> incomes;
        if (wantIncomes) {
            const std::optional<QString> incomeQuery = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
            const Result<QList<Income>> found = co_await from->searchIncomes(std::nullopt, range.start, range.end, incomeQuery);
            if (found.isSuccess()) incomes = found.value();
        }
        // The code between the awaits above uses locals alone, so this one check covers them
        // before members are touched.
        if (!stillCurrent()) co_return;
        sortIncomes(incomes, criteria.sort, criteria.ascending);
        // The first screen first, while the whole list is read off the window.
        if (withHead) {
            // readHead does not suspend, so the check above still holds when the head is
            // published. A head that is whole makes the full read unnecessary.
            if (std::optional<ExpenseBriefHead> head = readHead(*from, criteria, range)) {
                if (head->whole) {
                    finish(std::move(head->briefs), from, std::move(incomes), event);
                    co_return;
                }
                QList<ExpenseBrief> replaced = std::exchange(_expenseResults, std::move(head->briefs));
                _resultsSource = from;
                // Cuts the incomes at the head's last day so that both lists cover the same days;
                // the uncut list stays in incomes for the end of the run.
                _incomeResults = incomesThroughDay(incomes, head->lastDay, criteria.ascending);
                _isPartial = true;
                emit changed();
                releaseOffTheWindow(std::move(replaced));  // the panel has let go of it
            }
        }
        Result<QList<ExpenseBrief>> fetched =
            co_await from->searchExpenseBriefs(range.start, range.end, expenseSearchNeedle(criteria.query));
        if (!stillCurrent()) co_return;
        if (fetched.isFailure()) {
            log::warning(kExpenseTabTag, QStringLiteral("지출 조회 실패: ") + fetched.message());
            // A failed read takes a shown head away as well, yet the incomes found by this run are
            // kept.
            _expenseResults.clear();
            _incomeResults = incomes;
            _isPartial = false;
            _isLoading = false;
            emit changed();
            co_return;
        }
        criteria.query.clear();  // the source kept only the rows that hold it
        finish(filterExpenses(std::move(fetched).value(), criteria), from, std::move(incomes), event);
    } catch (const std::exception& error) {
        log::warning(kExpenseTabTag, QStringLiteral("검색 실패: ") + QString::fromUtf8(error.what()));
        if (!stillCurrent()) co_return;
        _expenseResults.clear();
        _isPartial = false;
        _isLoading = false;
        emit changed();
    }
}

// Completed runs end here, from a whole head or from the full read, so the analytics event leaves
// out superseded and failed ones.
void ExpenseTabController::finish(QList<ExpenseBrief> expenses, std::shared_ptr<LedgerSearchSource> from, QList<Income> incomes,
                                  SearchExecutedEvent event) {
    QList<ExpenseBrief> replaced = std::exchange(_expenseResults, std::move(expenses));
    _resultsSource = std::move(from);
    _incomeResults = std::move(incomes);
    _isPartial = false;
    _isLoading = false;
    // _isPartial has to be false by now, or toggleAll would merely flip the request again instead
    // of selecting the rows.
    if (std::exchange(_toggleAllWhenRead, false)) toggleAll();
    emit changed();
    releaseOffTheWindow(std::move(replaced));

    event.resultCount = int(_expenseResults.size());
    AnalyticsService::instance().logSearchExecuted(event);
}

// An empty return sends performSearch on to the full read, so a failed head costs the early first
// screen and not the search.
std::optional<ExpenseBriefHead> ExpenseTabController::readHead(LedgerSearchSource& from, const ExpenseCriteria& criteria,
                                                               const PeriodRange& range) {
    Result<std::optional<ExpenseBriefHead>> read = readExpenseListHead(from, criteria, range, ExpenseTabRowsModel::kRowsPerFetch);
    if (read.isSuccess()) return std::move(read).value();
    log::warning(kExpenseTabTag, QStringLiteral("첫 화면 조회 실패 → 전체 조회: ") + read.message());
    return std::nullopt;
}

// Bound to the source the listed briefs came from, not to _source, which may have been replaced
// since.
ExpenseRecordPages::Reader ExpenseTabController::recordReader() const {
    return ExpenseRecordPages::readingFrom(_resultsSource);
}

void ExpenseTabController::onDataVersionChanged(int previous, int next) {
    // The same list again: read whole, so the rows on screen keep their places.
    if (previous < next && scopeIsPersonal()) fireAndForget(performSearch(false), kExpenseTabTag);
}

// Edits at 0, 100 and 250 ms lead to one search, at 550 ms.
void ExpenseTabController::setQueryText(const QString& text) {
    _query = text;
    _debounce->stop();
    _debounce->start(kQueryDebounceMs);
}

void ExpenseTabController::toggleCategory(const QString& id) {
    if (!_selectedCategoryIds.removeOne(id)) _selectedCategoryIds.append(id);
    searchNow();
}

void ExpenseTabController::clearCategories() {
    _selectedCategoryIds.clear();
    searchNow();
}

void ExpenseTabController::choosePeriod(PeriodFilter period) {
    _period = period;
    if (period != PeriodFilter::custom) {
        _customStart.reset();
        _customEnd.reset();
    }
    searchNow();
}

void ExpenseTabController::chooseCustomRange(const QDate& start, const QDate& end) {
    _period = PeriodFilter::custom;
    _customStart = start;
    _customEnd = end;
    searchNow();
}

// From date descending, choosing date again gives date ascending; choosing another key after that
// keeps ascending.
void ExpenseTabController::chooseSort(SortOption sort) {
    if (sort == _sort) _ascending = !_ascending;
    else _sort = sort;
    searchNow();
}

void ExpenseTabController::choosePaymentMethod(const std::optional<QString>& filter) {
    _paymentMethodFilter = filter;
    searchNow();
}

// Puts back the defaults the header gives these members; the chosen segment and the selected rows
// are left alone.
void ExpenseTabController::resetFilters() {
    _query.clear();
    _selectedCategoryIds.clear();
    _paymentMethodFilter.reset();
    _period = PeriodFilter::thisMonth;
    _customStart.reset();
    _customEnd.reset();
    _sort = SortOption::date;
    _ascending = false;
    searchNow();
}

void ExpenseTabController::setShowIncome(bool show) {
    _showIncome = show && _hasAnyIncome;
    searchNow();
}

void ExpenseTabController::setHasAnyIncome(bool hasAny) {
    _hasAnyIncome = hasAny;
    if (_showIncome && !hasAny) _showIncome = false;
    emit changed();
}

void ExpenseTabController::toggleSelectionMode() {
    _isSelectionMode = !_isSelectionMode;
    if (!_isSelectionMode) _selectedIds.clear();
    emit changed();
}

void ExpenseTabController::toggleSelected(qint64 id) {
    if (!_selectedIds.removeOne(id)) _selectedIds.append(id);
    emit changed();
}

void ExpenseTabController::toggleAll() {
    // Every row of the list: the rest of a partial one is on its way.
    if (_isPartial) {
        // A second call before the rest arrives withdraws the request; finish carries out one that
        // still stands.
        _toggleAllWhenRead = !_toggleAllWhenRead;
        return;
    }
    // Expenses without an id are skipped, because deletion goes by id. With 50 ids shown and 20
    // selected, all 50 become selected; with 50 selected, the selection is emptied.
    QList<qint64> shown;
    for (const ExpenseBrief& expense : _expenseResults)
        if (expense.id) shown.append(*expense.id);
    if (_selectedIds.size() == shown.size()) _selectedIds.clear();
    else _selectedIds = shown;
    emit changed();
}

bool ExpenseTabController::deleteExpense(qint64 id) {
    const Result<void> removed = _deleteExpense(id);
    if (removed.isFailure()) {
        log::warning(kExpenseTabTag, QStringLiteral("지출 삭제 실패: ") + removed.message());
        return false;
    }
    notifyExpenseDataChanged(_container);  // the version listener searches again
    return true;
}

bool ExpenseTabController::deleteIncome(const QString& id) {
    const Result<void> removed = _deleteIncome(id);
    if (removed.isFailure()) {
        log::warning(kExpenseTabTag, QStringLiteral("수입 삭제 실패: ") + removed.message());
        return false;
    }
    // Incomes have no version of their own here: the same announcement brings the search that
    // reads them again.
    notifyExpenseDataChanged(_container);
    return true;
}

// Calls the deleter directly, since deleteExpense() would announce a change for every id. A
// refusal does not stop the loop: with five selected and one refused, the outcome is 4 deleted and
// 1 failed, followed by one announcement.
ExpenseTabController::BulkDeleteOutcome ExpenseTabController::deleteSelectedExpenses() {
    BulkDeleteOutcome outcome;
    if (_selectedIds.isEmpty()) return outcome;
    for (const qint64 id : std::as_const(_selectedIds)) {
        if (_deleteExpense(id).isSuccess()) ++outcome.deleted;
        else ++outcome.failed;
    }
    _selectedIds.clear();
    _isSelectionMode = false;
    emit changed();
    // With nothing deleted there is no change to announce, so the search is started directly.
    if (outcome.deleted > 0) notifyExpenseDataChanged(_container);
    else searchNow();
    return outcome;
}

// Progress returns to 0 both when an export starts and when it ends, told through changed() alone.
void ExpenseTabController::setExporting(bool exporting) {
    _isExporting = exporting;
    _exportProgress = 0;
    emit changed();
}

void ExpenseTabController::setExportProgress(int percent) {
    _exportProgress = percent;
    emit exportProgressChanged(percent);
}

}  // namespace quillet
