/*
 * Holds the state of an expense and income search and runs it against the ledger's
 * LedgerSearchSource. start() takes the opening filters from the parameters and loads both
 * category lists; once the lists needed for the shown entry types are in, the first search runs.
 * After that the setters change a filter and go through searchNow() to performSearch(), which
 * publishes rows through changed(), at times a first screen before the whole list. Work is
 * asynchronous, so coroutines check a QPointer after waiting, and _searchGeneration lets just the
 * newest search publish.
 */
#include "features/expense_search/presentation/expense_search_controller.h"

#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/expense_search/domain/expense_list_head.h"
#include "core/time/calendar.h"
#include "features/expense/data/ledger_month_providers.h"
#include "features/expense/domain/expense_text_match.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"

#include <algorithm>

namespace quillet {

using namespace search;

namespace {

// The first read of a search has to match the number of rows the results model fetches at a time;
// changing one constant alone stops the build.
static_assert(ExpenseSearchController::kFirstScreenRows == ExpenseSearchResultsModel::kRowsPerFetch);

const auto kExpenseSearchControllerTag = QStringLiteral("ExpenseSearch");

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

template <typename List>
QStringList idsOf(const List& list) {
    QStringList ids;
    ids.reserve(list.size());
    for (const auto& item : list) ids.append(item.id);
    return ids;
}

// True for an empty list too. Selected ids that are not in the list make no difference.
template <typename List>
bool covers(const List& categories, const QStringList& selected) {
    return std::all_of(categories.begin(), categories.end(), [&](const auto& c) { return selected.contains(c.id); });
}

}  // namespace

ExpenseSearchController::ExpenseSearchController(ProviderContainer& container, ExpenseSearchParameters parameters,
                                                 QObject* parent)
    : QObject(parent), _container(container), _parameters(std::move(parameters)) {
    // Fires once per start; setQueryText restarts it on each edit, so a burst of typing ends in
    // one search.
    _debounce = Clock::current().createTimer(this);
    _debounce->setSingleShot(true);
    connect(_debounce.get(), &Timer::timeout, this, [this] { searchNow(); });
}

ExpenseSearchController::~ExpenseSearchController() = default;

void ExpenseSearchController::start() {
    // The filter fields below must be set before the loads at the end of start(): a load can
    // finish without waiting when the source is ready, and it then reads the entry types and may
    // start the search with this period and sort.
    _sourceSubscription = _container.listen(
        ledgerSearchSourceProvider(ledger()), this,
        [this](const AsyncValue<std::shared_ptr<LedgerSearchSource>>& value) {
            onSourceChanged(value.hasValue() ? *value : nullptr);
        });
    _sort = _parameters.initialSort.value_or(SortOption::date);
    _ascending = _parameters.initialAscending.value_or(false);

    // An explicit set of types in the parameters wins over incomeMode.
    EntryTypes types;
    if (_parameters.types) types.insert(_parameters.types->begin(), _parameters.types->end());
    else types.insert(_parameters.incomeMode ? SearchEntryType::income : SearchEntryType::expense);
    _entryTypes = sanitizeEntryTypes(types);
    _initialEntryTypes = _entryTypes;

    // The most exact range wins: a cycle, then a single day, then a whole month. With none of them
    // complete the period keeps its default.
    if (_parameters.cycleStart && _parameters.cycleEnd) {
        _period = PeriodFilter::custom;
        _customStart = _parameters.cycleStart;
        _customEnd = _parameters.cycleEnd;
    } else if (_parameters.year && _parameters.month && _parameters.day) {
        const QDate day = calendar::normalizedDate(*_parameters.year, *_parameters.month, *_parameters.day);
        _period = PeriodFilter::custom;
        _customStart = day.startOfDay();
        _customEnd = QDateTime(day, QTime(23, 59, 59));
    } else if (_parameters.year && _parameters.month) {
        _period = PeriodFilter::custom;
        _customStart = calendar::normalizedDate(*_parameters.year, *_parameters.month, 1).startOfDay();
        // Day 0 of the next month stands for the last day of this one, so this leans on
        // normalizedDate rolling parts over: month 2 of 2024 asks for (2024, 3, 0), meant as 29
        // February.
        _customEnd = QDateTime(calendar::normalizedDate(*_parameters.year, *_parameters.month + 1, 0), QTime(23, 59, 59));
    }
    fireAndForget(loadCategories(), kExpenseSearchControllerTag);
    fireAndForget(loadIncomeCategories(), kExpenseSearchControllerTag);
}

// ---- derived ----------------------------------------------------------------

bool ExpenseSearchController::coversAllCategories() const {
    // An empty list counts as covered, so a failed category load searches without a category
    // filter instead of finding nothing.
    return _categories.isEmpty() || covers(_categories, _selectedCategoryIds);
}

bool ExpenseSearchController::coversAllIncomeCategories() const {
    return _incomeCategories.isEmpty() || covers(_incomeCategories, _selectedIncomeCategoryIds);
}

bool ExpenseSearchController::hasActiveCategoryFilter() const {
    // A category filter counts just while its entry type is shown; a hidden type may keep a
    // partial selection without any effect here.
    return (showExpenses() && hasCategoryFilter()) || (showIncomes() && hasIncomeCategoryFilter());
}

int ExpenseSearchController::selectedFilterCategoryCount() const {
    return (showExpenses() ? int(_selectedCategoryIds.size()) : 0) +
           (showIncomes() ? int(_selectedIncomeCategoryIds.size()) : 0);
}

bool ExpenseSearchController::noCategoriesSelected() const {
    if (!_hasSearched) return false;
    // A hidden type counts as empty, so the answer rests on the shown ones. A type whose category
    // list is empty does not count as deselected, since there was nothing to tick. With expenses
    // alone shown, five categories loaded and none ticked, the result is true.
    const bool expensesEmpty = !showExpenses() || (_selectedCategoryIds.isEmpty() && !_categories.isEmpty());
    const bool incomesEmpty = !showIncomes() || (_selectedIncomeCategoryIds.isEmpty() && !_incomeCategories.isEmpty());
    return expensesEmpty && incomesEmpty;
}

bool ExpenseSearchController::showsReset() const {
    // The query text is not among the conditions, and reset() leaves it alone too. An opening
    // period from the parameters does count, so the reset can be offered before the user has
    // changed anything.
    return hasActiveCategoryFilter() || entryTypesDiverged() || _period != PeriodFilter::all ||
           (showExpenses() && _typeFilter != ExpenseTypeFilter::all) || (showExpenses() && _paymentMethodFilter) ||
           _sort != SortOption::date || _ascending;
}

PeriodRange ExpenseSearchController::periodRange() const {
    // Resolved against the clock on each call, so a relative period moves with the time;
    // performSearch takes one copy per run for that reason. _earliestDate is filled for shared
    // ledgers and stays empty otherwise.
    return resolvePeriodRange(_period, Clock::current().now(), _earliestDate, _customStart, _customEnd);
}

// Computed anew from the rows held now, so while _isPartial is set it covers just the first rows.
SearchSummary ExpenseSearchController::summary() const { return summarize(_results, _incomeResults, _typeFilter); }

bool ExpenseSearchController::categorySelectionCoversAll() const {
    return (!showExpenses() || coversAllCategories()) && (!showIncomes() || coversAllIncomeCategories());
}

// ---- loading ----------------------------------------------------------------

QCoro::Task<std::shared_ptr<LedgerSearchSource>> ExpenseSearchController::source() {
    const auto& provider = ledgerSearchSourceProvider(ledger());
    const AsyncValue<std::shared_ptr<LedgerSearchSource>> current = _container.read(provider);
    // A value still marked as loading is about to be replaced, so it is passed over and the
    // provider's future awaited instead.
    if (current.hasValue() && !current.isLoading) co_return *current;
    std::shared_ptr<LedgerSearchSource> awaited = co_await _container.future(provider);
    co_return awaited;
}

QCoro::Task<> ExpenseSearchController::loadCategories() {
    // The controller can be destroyed while this coroutine waits. Results are gathered in locals,
    // and members are written only after the check of self below.
    QPointer<ExpenseSearchController> self(this);
    const bool shared = ledger().isShared();
    std::shared_ptr<LedgerSearchSource> loadedFrom;
    QList<Category> categories;
    std::optional<QDateTime> earliest;
    bool failed = false;
    try {
        loadedFrom = co_await source();
        const Result<QList<Category>> result = co_await loadedFrom->getCategories();
        if (result.isFailure()) failed = true;
        else categories = result.value();
        // A range that cannot be read is no failure of the load; the earliest date just stays
        // empty.
        if (shared) {
            const Result<std::optional<LedgerExpenseDateRange>> range = co_await loadedFrom->getExpenseDateRange();
            if (range.isSuccess() && range.value()) earliest = range.value()->minDate;
        }
    } catch (const std::exception& error) {
        failed = true;
        categories.clear();
        log::warning(kExpenseSearchControllerTag, QStringLiteral("카테고리 로드 실패 → 필터 없이 진행: ") + errorText(error));
    }
    if (!self) co_return;
    // Records the source the lists came from, so that onSourceChanged ignores a later report of
    // the same one. If a different source was reported meanwhile, that newer one is kept.
    if (loadedFrom && (!_currentSource || _currentSource == loadedFrom)) _currentSource = loadedFrom;
    // Only a shared ledger reports the failure; a personal one goes on with an empty list, which
    // means no category filter.
    _sharedLoadFailed = failed && shared;
    _earliestDate = earliest;
    _categories = categories;
    resolveInitialExpenseFilter();
}

QCoro::Task<> ExpenseSearchController::loadIncomeCategories() {
    QPointer<ExpenseSearchController> self(this);
    QList<IncomeCategory> categories;
    try {
        const std::shared_ptr<LedgerSearchSource> from = co_await source();
        const Result<QList<IncomeCategory>> result = co_await from->getIncomeCategories();
        // Turns a failed result into an exception so that both kinds of failure take the one path
        // below: log, empty list, carry on.
        if (result.isFailure()) throw Error(result.message());
        categories = result.value();
    } catch (const std::exception& error) {
        categories.clear();
        log::warning(kExpenseSearchControllerTag, QStringLiteral("수입 카테고리 로드 실패 → 필터 없이 진행: ") + errorText(error));
    }
    // The first load to arrive wins. After a retry two loads can be under way, and the later one
    // must not overwrite a selection already in use.
    if (!self || _incomeCategoriesLoaded) co_return;
    resolveInitialIncomeFilter(categories);
    emit changed();
    maybeRunInitialSearch();
}

void ExpenseSearchController::resolveInitialExpenseFilter() {
    QStringList selection;
    auto isLoaded = [this](const QString& id) {
        return std::any_of(_categories.begin(), _categories.end(), [&](const Category& c) { return c.id == id; });
    };
    // The parameters are tried in order: the list of ids, the single id, then the name. The first
    // one given decides, even if nothing in it matches.
    if (_parameters.categoryIds && !_parameters.categoryIds->isEmpty()) {
        // Ids the ledger does not have are dropped, and so are repeats.
        for (const QString& id : *_parameters.categoryIds)
            if (isLoaded(id) && !selection.contains(id)) selection.append(id);
    } else if (_parameters.categoryId) {
        if (isLoaded(*_parameters.categoryId)) selection.append(*_parameters.categoryId);
    } else if (_parameters.category) {
        // Names need not be unique here; the first category with the name is taken.
        for (const Category& category : _categories) {
            if (category.name == *_parameters.category) {
                selection.append(category.id);
                break;
            }
        }
    }
    // A selection with no match falls back to every category, so an outdated id opens an
    // unfiltered search rather than an empty one.
    if (!selection.isEmpty()) {
        _selectedCategoryIds = selection;
        // Remembers that the caller asked for categories that happen to be the whole list. With
        // three categories and all three given, performSearch still passes the three ids; without
        // the flag it would pass no category condition. A smaller selection needs no flag, as it
        // is passed anyway.
        _explicitCategoryFilter = covers(_categories, selection);
    } else {
        _selectedCategoryIds = idsOf(_categories);
        _explicitCategoryFilter = false;
    }
    _expenseFilterResolved = true;
    emit changed();
    maybeRunInitialSearch();
}

void ExpenseSearchController::resolveInitialIncomeFilter(const QList<IncomeCategory>& loaded) {
    _incomeCategoriesLoaded = true;
    _incomeCategories = loaded;
    QStringList selection;
    // The ids in the parameters are tried on income categories only when incomes are shown;
    // otherwise all of them start selected. The caller emits changed() and tries the first search.
    if (showIncomes()) {
        QStringList candidates;
        if (_parameters.categoryIds) candidates = *_parameters.categoryIds;
        else if (_parameters.categoryId) candidates = {*_parameters.categoryId};
        const QStringList loadedIds = idsOf(loaded);
        for (const QString& id : candidates)
            if (loadedIds.contains(id) && !selection.contains(id)) selection.append(id);
    }
    _selectedIncomeCategoryIds = selection.isEmpty() ? idsOf(loaded) : selection;
}

void ExpenseSearchController::maybeRunInitialSearch() {
    // Both category loads end here, in either order. With both types shown, the load that finishes
    // first stops at one of the checks below and the second starts the search; with expenses
    // alone, the income list is not waited for. The flag keeps it to one start until
    // retrySharedLoad clears it.
    if (_initialSearchDone) return;
    if (showExpenses() && !_expenseFilterResolved) return;
    if (showIncomes() && !_incomeCategoriesLoaded) return;
    _initialSearchDone = true;
    searchNow();
}

void ExpenseSearchController::onSourceChanged(const std::shared_ptr<LedgerSearchSource>& source) {
    if (!source || source == _currentSource) return;
    _currentSource = source;
    // Before the first search the loads begun by start() fill the lists, so there is nothing to
    // refresh yet.
    if (!_initialSearchDone) return;
    QPointer<ExpenseSearchController> self(this);
    // Queued so that the refresh, which emits changed(), runs after the provider's notification
    // has returned and not inside it.
    QMetaObject::invokeMethod(
        this, [self, source] {
            if (self) fireAndForget(self->refreshListsFrom(source), kExpenseSearchControllerTag);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> ExpenseSearchController::refreshListsFrom(std::shared_ptr<LedgerSearchSource> source) {
    QPointer<ExpenseSearchController> self(this);
    const Result<QList<Category>> categories = co_await source->getCategories();
    const Result<QList<IncomeCategory>> incomeCategories = co_await source->getIncomeCategories();
    // Another source may have arrived during the two reads; its own refresh fills the lists, and
    // this older answer is dropped.
    if (!self || _currentSource != source) co_return;
    // A failed read keeps the list already shown. The ticked ids are left as they are, and no
    // search is started.
    if (categories.isSuccess()) _categories = categories.value();
    if (incomeCategories.isSuccess()) _incomeCategories = incomeCategories.value();
    emit changed();
}

void ExpenseSearchController::retrySharedLoad() {
    // Invalidated before the loads below, which would otherwise be given the source that failed.
    // The flags go back as well, since a set _initialSearchDone or _incomeCategoriesLoaded would
    // make the new loads end without a search or without a list.
    _container.invalidate(ledgerSearchSourceProvider(ledger()));
    _sharedLoadFailed = false;
    _expenseFilterResolved = false;
    _initialSearchDone = false;
    _incomeCategoriesLoaded = false;
    _currentSource = nullptr;
    emit changed();
    fireAndForget(loadCategories(), kExpenseSearchControllerTag);
    fireAndForget(loadIncomeCategories(), kExpenseSearchControllerTag);
}

// ---- searching --------------------------------------------------------------

void ExpenseSearchController::searchNow() { fireAndForget(performSearch(), kExpenseSearchControllerTag); }

QCoro::Task<> ExpenseSearchController::performSearch() {
    QPointer<ExpenseSearchController> self(this);
    // This run already takes the newest query text, so a pending timer would only repeat it.
    _debounce->stop();
    // The run's ticket: each wait below is followed by a comparison with the member, and a run
    // that has been overtaken returns without touching the results or the loading flag, which now
    // belong to the newer run.
    const int generation = ++_searchGeneration;
    _isLoading = true;
    _isPartial = false;
    _hasSearched = true;
    emit changed();

    // What this run searches for, taken now: later edits start runs of their own.
    const PeriodRange range = periodRange();
    ExpenseCriteria criteria{_query, std::nullopt, _typeFilter, _paymentMethodFilter, _sort, _ascending};
    // No ids means no category condition at all, which is not the same as naming every id: rows
    // whose category is not in the list pass only without the condition.
    if (_explicitCategoryFilter || !coversAllCategories()) {
        criteria.categoryIds = QSet<QString>(_selectedCategoryIds.begin(), _selectedCategoryIds.end());
    }
    const bool expensesShown = showExpenses();
    const bool incomesShown = showIncomes();
    // Incomes are left out without a read when none of their categories is ticked, or when a
    // payment method filter is set while expenses are shown.
    const bool incomesFilteredAway = (!coversAllIncomeCategories() && _selectedIncomeCategoryIds.isEmpty()) ||
                                     (expensesShown && _paymentMethodFilter.has_value());
    const std::optional<QStringList> incomeCategoryIds =
        coversAllIncomeCategories() ? std::nullopt : std::optional<QStringList>(_selectedIncomeCategoryIds);
    const QString trimmedQuery = _query.trimmed();
    const std::optional<QString> incomeQuery = trimmedQuery.isEmpty() ? std::nullopt : std::optional<QString>(trimmedQuery);

    // Stays null when expenses are hidden or the source failed; the head and the whole list are
    // then skipped and the expenses end up empty.
    std::shared_ptr<LedgerSearchSource> from;
    if (expensesShown) {
        try {
            from = co_await source();
        } catch (const std::exception& error) {
            log::warning(kExpenseSearchControllerTag, QStringLiteral("지출 조회 실패 → 빈 목록: ") + errorText(error));
        }
        if (!self || _searchGeneration != generation) co_return;
    }
    // The first screen's rows first. Unless they are the whole list, its read
    // starts now, off the window, and runs while the incomes are read here.
    std::optional<ExpenseBriefHead> head;
    if (from) head = readHead(*from, criteria, range);
    // The task starts running when it is created, so the whole list is being read while the
    // incomes are awaited below. It is kept here and awaited only after the first rows are
    // published.
    std::optional<QCoro::Task<QList<ExpenseBrief>>> wholeList;
    if (from && !(head && head->whole)) wholeList.emplace(fetchExpenses(criteria, range, from));
    QList<Income> incomes;
    if (incomesShown && !incomesFilteredAway) {
        QList<Income> fetched = co_await fetchIncomes(incomeCategoryIds, range, incomeQuery, criteria.sort, criteria.ascending);
        incomes = std::move(fetched);
    }
    if (!self || _searchGeneration != generation) co_return;
    QList<ExpenseBrief> expenses;
    // The head already holds every match, so no second read was started and the partial stage is
    // skipped.
    if (head && head->whole) {
        expenses = std::move(head->briefs);
    } else if (head) {
        QList<ExpenseBrief> replaced = std::exchange(_results, std::move(head->briefs));
        _resultsSource = from;
        // Incomes are cut at the last day the head reaches. If the newest-first head ends on 10
        // May, an income of 3 May waits for the whole list, since expenses between the two days
        // may still be missing.
        _incomeResults = incomesThroughDay(incomes, head->lastDay, criteria.ascending);
        _isPartial = true;
        emit changed();
        // Handed over only after changed(), when the views have moved on to the new rows.
        releaseOffTheWindow(std::move(replaced));  // the screen has let go of it
    }
    if (wholeList) {
        QList<ExpenseBrief> fetched = co_await std::move(*wholeList);
        // The partial rows may have been on screen while this waited, and a filter changed in that
        // time has started a newer run.
        if (!self || _searchGeneration != generation) co_return;
        expenses = std::move(fetched);
    }

    QList<ExpenseBrief> replaced = std::exchange(_results, std::move(expenses));
    // Kept together with the rows, so that recordReader() reads whole records from the source that
    // listed them even if the provider has since moved to another.
    _resultsSource = from;
    _incomeResults = std::move(incomes);
    _isPartial = false;
    _isLoading = false;
    emit changed();
    releaseOffTheWindow(std::move(replaced));

    QStringList typeNames;
    if (expensesShown) typeNames << QStringLiteral("expense");
    if (incomesShown) typeNames << QStringLiteral("income");
    SearchExecutedEvent event;
    event.resultCount = int(_results.size() + _incomeResults.size());
    event.hasDateFilter = _period != PeriodFilter::all;
    event.hasCategoryFilter = hasActiveCategoryFilter();
    // Uses the trimmed text, so a query of spaces alone does not count as a keyword.
    event.hasKeywordFilter = !trimmedQuery.isEmpty();
    event.periodFilter = memberName(_period);
    event.entryTypes = typeNames.join(QLatin1Char(','));
    AnalyticsService::instance().logSearchExecuted(event);
}

ExpenseRecordPages::Reader ExpenseSearchController::recordReader() const {
    // Fetch a new reader along with each new set of results; one taken earlier stays tied to the
    // source it was made from.
    return ExpenseRecordPages::readingFrom(_resultsSource);
}

std::optional<ExpenseBriefHead> ExpenseSearchController::readHead(LedgerSearchSource& from, const ExpenseCriteria& criteria,
                                                                  const PeriodRange& range) {
    Result<std::optional<ExpenseBriefHead>> read = readExpenseListHead(from, criteria, range, kFirstScreenRows);
    if (read.isSuccess()) return std::move(read).value();
    // A failed head costs only the early first screen: with no head, performSearch reads the whole
    // list as usual.
    log::warning(kExpenseSearchControllerTag, QStringLiteral("첫 화면 조회 실패 → 전체 조회: ") + read.message());
    return std::nullopt;
}

QCoro::Task<QList<ExpenseBrief>> ExpenseSearchController::fetchExpenses(ExpenseCriteria criteria, PeriodRange range,
                                                                        std::shared_ptr<LedgerSearchSource> from) {
    try {
        // The parameters are taken by value because the coroutine outlives the call: its own copy
        // of the shared pointer keeps the source alive during the wait.
        Result<QList<ExpenseBrief>> fetched =
            co_await from->searchExpenseBriefs(range.start, range.end, expenseSearchNeedle(criteria.query));
        if (fetched.isFailure()) throw Error(fetched.message());
        criteria.query.clear();  // the source kept only the rows that hold it
        // The text was matched by the source; the remaining criteria are applied here.
        co_return filterExpenses(std::move(fetched).value(), criteria);
    } catch (const std::exception& error) {
        log::warning(kExpenseSearchControllerTag, QStringLiteral("지출 조회 실패 → 빈 목록: ") + errorText(error));
    }
    // Failure ends as an empty list, so performSearch still completes and clears the loading flag.
    co_return QList<ExpenseBrief>();
}

QCoro::Task<QList<Income>> ExpenseSearchController::fetchIncomes(std::optional<QStringList> categoryIds, PeriodRange range,
                                                                 std::optional<QString> query, SortOption sort,
                                                                 bool ascending) {
    try {
        // Asks for the source itself, because performSearch obtains one only when expenses are
        // shown.
        const std::shared_ptr<LedgerSearchSource> from = co_await source();
        const Result<QList<Income>> fetched = co_await from->searchIncomes(categoryIds, range.start, range.end, query);
        if (fetched.isFailure()) throw Error(fetched.message());
        QList<Income> sorted = fetched.value();
        // The source has applied categories, range and text; only the order is left to do.
        sortIncomes(sorted, sort, ascending);
        co_return sorted;
    } catch (const std::exception& error) {
        log::warning(kExpenseSearchControllerTag, QStringLiteral("수입 조회 실패 → 빈 목록: ") + errorText(error));
    }
    co_return QList<Income>();
}

// ---- operations -------------------------------------------------------------

void ExpenseSearchController::setQueryText(const QString& text) {
    // The text is stored at once, so a search started by another filter before the timer fires
    // already uses it.
    _query = text;
    _debounce->stop();
    _debounce->start(kQueryDebounceMs);
}

void ExpenseSearchController::clearQuery() {
    _query.clear();
    emit changed();
    // Searches without the delay; performSearch stops a timer still running from earlier typing.
    searchNow();
}

ExpenseSearchController::EntryTypes ExpenseSearchController::sanitizeEntryTypes(EntryTypes types) {
    // At least one type is shown at any time; an empty choice becomes expenses.
    if (types.empty()) types.insert(SearchEntryType::expense);
    return types;
}

void ExpenseSearchController::dropHiddenResults() {
    // Rows of a type just hidden disappear with the next changed() instead of staying until the
    // new search ends.
    if (!showExpenses()) _results.clear();
    if (!showIncomes()) _incomeResults.clear();
}

void ExpenseSearchController::setEntryTypes(EntryTypes types) {
    types = sanitizeEntryTypes(std::move(types));
    // Compared after sanitizing, so clearing the last type when only expenses were shown changes
    // nothing and starts no search.
    if (types == _entryTypes) return;
    _entryTypes = std::move(types);
    dropHiddenResults();
    emit changed();
    searchNow();
}

void ExpenseSearchController::chooseSort(SortOption sort) {
    // Choosing the current option again flips the direction; moving to another option keeps the
    // direction as it is.
    if (sort == _sort) _ascending = !_ascending;
    else _sort = sort;
    searchNow();
}

void ExpenseSearchController::choosePeriod(PeriodFilter period) {
    if (period == PeriodFilter::custom) return;  // the range picker sets it
    _period = period;
    // The custom dates go with the custom period, so they cannot linger behind a preset one.
    _customStart.reset();
    _customEnd.reset();
    searchNow();
}

void ExpenseSearchController::setCustomRange(const QDate& first, const QDate& last) {
    _period = PeriodFilter::custom;
    _customStart = first.startOfDay();
    // The last day is included up to its final second. The two days are used as given, so first
    // must not be later than last.
    _customEnd = QDateTime(last, QTime(23, 59, 59));
    searchNow();
}

void ExpenseSearchController::setExpenseCategorySelected(const QString& id, bool selected) {
    // Removed before it is added, so ticking an id twice cannot list it twice.
    _selectedCategoryIds.removeAll(id);
    if (selected) _selectedCategoryIds.append(id);
    // A change by hand ends the caller's explicit filter: from now on ticking every category means
    // no category condition.
    _explicitCategoryFilter = false;
    searchNow();
}

void ExpenseSearchController::setIncomeCategorySelected(const QString& id, bool selected) {
    _selectedIncomeCategoryIds.removeAll(id);
    if (selected) _selectedIncomeCategoryIds.append(id);
    searchNow();
}

void ExpenseSearchController::toggleAllCategories() {
    // Worked out before either selection changes, as it reads both. With all expense categories
    // ticked but only two of three income ones, the first call ticks everything and the next
    // clears both. The selection of a hidden type is left alone.
    const bool deselect = categorySelectionCoversAll();
    if (showExpenses()) {
        _selectedCategoryIds = deselect ? QStringList() : idsOf(_categories);
        _explicitCategoryFilter = false;
    }
    if (showIncomes()) _selectedIncomeCategoryIds = deselect ? QStringList() : idsOf(_incomeCategories);
    searchNow();
}

void ExpenseSearchController::chooseType(ExpenseTypeFilter type) {
    _typeFilter = type;
    searchNow();
}

void ExpenseSearchController::choosePaymentMethod(const std::optional<QString>& filter) {
    _paymentMethodFilter = filter;
    searchNow();
}

void ExpenseSearchController::reset() {
    // Goes back to the types the search opened with, whereas period and sort return to the general
    // defaults, all and newest first, even if the parameters asked for others. The query text is
    // kept.
    _entryTypes = _initialEntryTypes;
    dropHiddenResults();
    _selectedCategoryIds = idsOf(_categories);
    _selectedIncomeCategoryIds = idsOf(_incomeCategories);
    _explicitCategoryFilter = false;
    _period = PeriodFilter::all;
    _customStart.reset();
    _customEnd.reset();
    _typeFilter = ExpenseTypeFilter::all;
    _paymentMethodFilter.reset();
    _sort = SortOption::date;
    _ascending = false;
    emit changed();
    searchNow();
}

}  // namespace quillet
