#pragma once

#include "features/expense_search/domain/expense_search_engine.h"
#include "features/expense_search/domain/ledger_search_source.h"
#include "features/expense_search/presentation/expense_record_pages.h"
#include "features/expense_search/presentation/expense_search_parameters.h"
#include "platform/state/provider_container.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <set>

namespace quillet {

class Timer;

// The state and the engine of the expense search page: it reaches the
// ledger's search source, loads the category lists, decides when the first
// search may run, runs searches (one read of the period's briefs, filtered
// and sorted in memory; the whole records of the rows shown come through
// recordReader) and searches again when the query, a filter or the source
// changes. The page renders it and calls its operations; it emits
// changed() after every state change.
class ExpenseSearchController : public QObject {
    Q_OBJECT
public:
    using EntryTypes = std::set<SearchEntryType>;
    static constexpr int kQueryDebounceMs = 300;
    // The rows a head holds at least: the list's first fetch.
    static constexpr int kFirstScreenRows = 100;
    static inline const QString kNoPaymentMethod = QStringLiteral("__none__");

    ExpenseSearchController(ProviderContainer& container, ExpenseSearchParameters parameters, QObject* parent = nullptr);
    ~ExpenseSearchController() override;

    // Sets up the state from the parameters and starts both category loads.
    void start();

    const ExpenseSearchParameters& parameters() const { return _parameters; }
    const LedgerRef& ledger() const { return _parameters.ledger; }
    std::shared_ptr<LedgerSearchSource> currentSource() const { return _currentSource; }

    // ---- state ----
    const QString& queryText() const { return _query; }
    bool sharedLoadFailed() const { return _sharedLoadFailed; }
    const QStringList& selectedCategoryIds() const { return _selectedCategoryIds; }
    const QStringList& selectedIncomeCategoryIds() const { return _selectedIncomeCategoryIds; }
    search::PeriodFilter period() const { return _period; }
    search::ExpenseTypeFilter typeFilter() const { return _typeFilter; }
    const std::optional<QString>& paymentMethodFilter() const { return _paymentMethodFilter; }
    const std::optional<QDateTime>& customStart() const { return _customStart; }
    const std::optional<QDateTime>& customEnd() const { return _customEnd; }
    search::SortOption sortOption() const { return _sort; }
    bool isAscending() const { return _ascending; }
    const QList<ExpenseBrief>& results() const { return _results; }
    // Reads the whole records of results() from the source that found them.
    ExpenseRecordPages::Reader recordReader() const;
    const QList<Income>& incomeResults() const { return _incomeResults; }
    bool isLoading() const { return _isLoading; }
    // While loading: results() hold the list's first rows only (whole days,
    // in their final places); the rest and every figure over the list come
    // with the end of the run.
    bool isPartial() const { return _isPartial; }
    bool hasSearched() const { return _hasSearched; }
    const QList<Category>& categories() const { return _categories; }
    const QList<IncomeCategory>& incomeCategories() const { return _incomeCategories; }
    const EntryTypes& entryTypes() const { return _entryTypes; }
    const EntryTypes& initialEntryTypes() const { return _initialEntryTypes; }
    bool explicitCategoryFilter() const { return _explicitCategoryFilter; }
    int searchGeneration() const { return _searchGeneration; }

    // ---- derived ----
    bool showExpenses() const { return _entryTypes.count(SearchEntryType::expense) > 0; }
    bool showIncomes() const { return _entryTypes.count(SearchEntryType::income) > 0; }
    bool coversAllCategories() const;
    bool hasCategoryFilter() const { return _explicitCategoryFilter || !coversAllCategories(); }
    bool coversAllIncomeCategories() const;
    bool hasIncomeCategoryFilter() const { return !coversAllIncomeCategories(); }
    bool hasActiveCategoryFilter() const;
    int selectedFilterCategoryCount() const;
    bool entryTypesDiverged() const { return _entryTypes != _initialEntryTypes; }
    bool hasResults() const { return !_results.isEmpty() || !_incomeResults.isEmpty(); }
    // Every shown type that has categories has none selected.
    bool noCategoriesSelected() const;
    bool showsReset() const;
    search::PeriodRange periodRange() const;
    search::SearchSummary summary() const;

    // ---- operations ----
    // Every edit restarts the 300 ms debounce; clearing searches at once.
    void setQueryText(const QString& text);
    void clearQuery();
    void setEntryTypes(EntryTypes types);
    // The current key reverses the direction; another key keeps it.
    void chooseSort(search::SortOption sort);
    // Any period but custom clears the custom bounds.
    void choosePeriod(search::PeriodFilter period);
    // A picked range: the first day at 00:00:00 to the last at 23:59:59.
    void setCustomRange(const QDate& first, const QDate& last);
    void setExpenseCategorySelected(const QString& id, bool selected);
    void setIncomeCategorySelected(const QString& id, bool selected);
    // For every shown type: true when its selection covers all its categories.
    bool categorySelectionCoversAll() const;
    // Deselects all when everything is selected, else selects all.
    void toggleAllCategories();
    void chooseType(search::ExpenseTypeFilter type);
    void choosePaymentMethod(const std::optional<QString>& filter);
    void reset();
    void retrySharedLoad();
    // Starts a run now (after an edit in an opened row, for example).
    void searchNow();

signals:
    void changed();

private:
    QCoro::Task<std::shared_ptr<LedgerSearchSource>> source();
    QCoro::Task<> loadCategories();
    QCoro::Task<> loadIncomeCategories();
    void resolveInitialExpenseFilter();
    void resolveInitialIncomeFilter(const QList<IncomeCategory>& loaded);
    void maybeRunInitialSearch();
    QCoro::Task<> performSearch();
    // The first rows of the date order, walked without the rest; none for
    // another order, a source that cannot walk, or a walk over budget.
    std::optional<ExpenseBriefHead> readHead(LedgerSearchSource& from, const search::ExpenseCriteria& criteria,
                                             const search::PeriodRange& range);
    QCoro::Task<QList<ExpenseBrief>> fetchExpenses(search::ExpenseCriteria criteria, search::PeriodRange range,
                                                   std::shared_ptr<LedgerSearchSource> from);
    QCoro::Task<QList<Income>> fetchIncomes(std::optional<QStringList> categoryIds, search::PeriodRange range,
                                            std::optional<QString> query, search::SortOption sort, bool ascending);
    QCoro::Task<> refreshListsFrom(std::shared_ptr<LedgerSearchSource> source);
    void onSourceChanged(const std::shared_ptr<LedgerSearchSource>& source);
    static EntryTypes sanitizeEntryTypes(EntryTypes types);
    void dropHiddenResults();

    ProviderContainer& _container;
    ExpenseSearchParameters _parameters;
    Subscription _sourceSubscription;
    std::unique_ptr<Timer> _debounce;

    QString _query;
    std::shared_ptr<LedgerSearchSource> _currentSource;
    bool _sharedLoadFailed = false;
    std::optional<QDateTime> _earliestDate;
    QStringList _selectedCategoryIds;
    search::PeriodFilter _period = search::PeriodFilter::all;
    search::ExpenseTypeFilter _typeFilter = search::ExpenseTypeFilter::all;
    std::optional<QString> _paymentMethodFilter;
    std::optional<QDateTime> _customStart;
    std::optional<QDateTime> _customEnd;
    search::SortOption _sort = search::SortOption::date;
    bool _ascending = false;
    QList<ExpenseBrief> _results;
    std::shared_ptr<LedgerSearchSource> _resultsSource;
    bool _isLoading = false;
    bool _isPartial = false;
    bool _hasSearched = false;
    int _searchGeneration = 0;
    QList<Category> _categories;
    bool _expenseFilterResolved = false;
    bool _initialSearchDone = false;
    EntryTypes _entryTypes;
    EntryTypes _initialEntryTypes;
    QList<IncomeCategory> _incomeCategories;
    QStringList _selectedIncomeCategoryIds;
    QList<Income> _incomeResults;
    bool _incomeCategoriesLoaded = false;
    bool _explicitCategoryFilter = false;
};

}  // namespace quillet
