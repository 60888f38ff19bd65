#pragma once

#include "base/result.h"
#include "features/expense_search/domain/expense_search_engine.h"
#include "features/expense_search/domain/ledger_search_source.h"
#include "features/expense_search/presentation/expense_record_pages.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace quillet {

class Timer;

// The period bounds of the expenses tab as of `now`: whole months, the
// current one through its last day, and a custom range through the late
// evening of its last day. A custom period without both days reads as
// this month.
search::PeriodRange expenseTabPeriodRange(search::PeriodFilter period, const QDateTime& now,
                                          const std::optional<QDate>& customStart,
                                          const std::optional<QDate>& customEnd);

// The state of the expenses tab in personal scope: the filters of the left
// panel, the results of the right one, the selection and the searches. A
// search reads the period's briefs once and filters and sorts them in
// memory (the rows shown read their whole records through recordReader);
// only the latest search started may write its results. It emits changed()
// after every state change.
class ExpenseTabController : public QObject {
    Q_OBJECT
public:
    static constexpr int kQueryDebounceMs = 300;
    static inline const QString kNoPaymentMethod = QStringLiteral("__none__");

    // Deletes one expense by its local id (a soft delete).
    using DeleteExpense = std::function<Result<void>(qint64)>;
    using DeleteIncome = std::function<Result<void>(const QString&)>;

    // Without deleters the tab deletes through the expense and income
    // repositories of the container.
    explicit ExpenseTabController(ProviderContainer& container, DeleteExpense deleteExpense = {},
                                  DeleteIncome deleteIncome = {}, QObject* parent = nullptr);
    ~ExpenseTabController() override;

    // Loads the categories, then searches; follows the data version, the
    // chosen ledger scope and whether the user has any income.
    void start();

    // ---- state ----
    const QString& queryText() const { return _query; }
    const QStringList& selectedCategoryIds() const { return _selectedCategoryIds; }
    const std::optional<QString>& paymentMethodFilter() const { return _paymentMethodFilter; }
    search::PeriodFilter period() const { return _period; }
    const std::optional<QDate>& customStart() const { return _customStart; }
    const std::optional<QDate>& customEnd() const { return _customEnd; }
    search::SortOption sortOption() const { return _sort; }
    bool isAscending() const { return _ascending; }
    const QList<ExpenseBrief>& expenseResults() const { return _expenseResults; }
    // Reads the whole records of expenseResults().
    ExpenseRecordPages::Reader recordReader() const;
    const QList<Income>& incomeResults() const { return _incomeResults; }
    bool isLoading() const { return _isLoading; }
    // While loading: expenseResults() hold the list's first rows only (whole
    // days, in their final places); the rest, the count and the total come
    // with the end of the run.
    bool isPartial() const { return _isPartial; }
    bool showIncome() const { return _showIncome; }
    int searchGeneration() const { return _searchGeneration; }
    const QList<Category>& categories() const { return _categories; }
    bool isExporting() const { return _isExporting; }
    const QList<qint64>& selectedIds() const { return _selectedIds; }
    bool isSelectionMode() const { return _isSelectionMode; }
    bool hasAnyIncome() const { return _hasAnyIncome; }
    std::shared_ptr<LedgerSearchSource> source() const { return _source; }
    search::PeriodRange periodRange() const;

    // ---- filter panel ----
    // Every edit restarts the 300 ms wait; the search runs after the last.
    void setQueryText(const QString& text);
    void searchNow();
    void toggleCategory(const QString& id);
    void clearCategories();
    // Any period but custom forgets the custom days.
    void choosePeriod(search::PeriodFilter period);
    void chooseCustomRange(const QDate& start, const QDate& end);
    // The current key flips the direction; another key keeps it.
    void chooseSort(search::SortOption sort);
    // None: every method; kNoPaymentMethod: expenses without one.
    void choosePaymentMethod(const std::optional<QString>& filter);
    void resetFilters();

    // ---- segments and incomes ----
    void setShowIncome(bool show);
    // While it is false the Income segment is not offered; turning false
    // falls back to the Expense segment.
    void setHasAnyIncome(bool hasAny);

    // ---- result panel ----
    void toggleSelectionMode();
    void toggleSelected(qint64 id);
    // Selects every shown row with an id, or empties the selection when
    // that many are selected already.
    void toggleAll();
    // One confirmed delete; false when the repository refused.
    bool deleteExpense(qint64 id);
    bool deleteIncome(const QString& id);
    // Deletes the selection one by one, then leaves selection mode.
    struct BulkDeleteOutcome {
        int deleted = 0;
        int failed = 0;
    };
    BulkDeleteOutcome deleteSelectedExpenses();
    void setExporting(bool exporting);
    // The share of a running export written, 0 to 100; told by
    // exportProgressChanged alone, so the rows are not laid out again.
    int exportProgress() const { return _exportProgress; }
    void setExportProgress(int percent);

signals:
    void changed();
    void exportProgressChanged(int percent);

private:
    QCoro::Task<> loadPersonalData();
    QCoro::Task<std::shared_ptr<LedgerSearchSource>> awaitSource();
    // withHead: the first screen is shown before the whole list is read.
    QCoro::Task<> performSearch(bool withHead);
    std::optional<ExpenseBriefHead> readHead(LedgerSearchSource& from, const search::ExpenseCriteria& criteria,
                                             const search::PeriodRange& range);
    void finish(QList<ExpenseBrief> expenses, std::shared_ptr<LedgerSearchSource> from, QList<Income> incomes,
                SearchExecutedEvent event);
    void onDataVersionChanged(int previous, int next);
    // Searches run only while the chosen scope is personal.
    bool scopeIsPersonal() const;
    void onScopeChanged(LedgerScope next);

    ProviderContainer& _container;
    DeleteExpense _deleteExpense;
    DeleteIncome _deleteIncome;
    Subscription _sourceSubscription;
    Subscription _versionSubscription;
    Subscription _scopeSubscription;
    Subscription _incomeSubscription;
    std::shared_ptr<LedgerSearchSource> _source;
    std::unique_ptr<Timer> _debounce;

    QString _query;
    QStringList _selectedCategoryIds;
    std::optional<QString> _paymentMethodFilter;
    search::PeriodFilter _period = search::PeriodFilter::thisMonth;
    std::optional<QDate> _customStart;
    std::optional<QDate> _customEnd;
    search::SortOption _sort = search::SortOption::date;
    bool _ascending = false;
    QList<ExpenseBrief> _expenseResults;
    std::shared_ptr<LedgerSearchSource> _resultsSource;
    QList<Income> _incomeResults;
    bool _isLoading = false;
    bool _isPartial = false;
    bool _toggleAllWhenRead = false;
    bool _showIncome = false;
    bool _hasAnyIncome = false;
    int _searchGeneration = 0;
    QList<Category> _categories;
    bool _isExporting = false;
    int _exportProgress = 0;
    QList<qint64> _selectedIds;  // in the order of selection
    bool _isSelectionMode = false;
};

}  // namespace quillet
