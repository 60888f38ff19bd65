#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/expense_search/presentation/expense_search_parameters.h"
#include "features/payment_method/domain/payment_method_resolver.h"

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStackedWidget;
class QToolButton;

namespace quillet {

class ExpenseSearchController;
class ExpenseSearchDelegate;
class ExpenseListImageStrips;
class ExpenseSearchResultsModel;
class ProviderContainer;

// The expense search page ("/expense/search"): title bar, query field,
// filter chips, summary bar and the results of one ledger, with the sheets
// that change the filters. Rows open the expense or the income they show.
class ExpenseSearchScreen : public QWidget {
    Q_OBJECT
public:
    ExpenseSearchScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent = nullptr);
    ~ExpenseSearchScreen() override;

    ExpenseSearchController& controller() const { return *_controller; }
    QListView* resultsView() const { return _list; }
    ExpenseSearchResultsModel* resultsModel() const { return _model; }
    // Opens the row as a tap would.
    void openRow(int row);

    // The sheets, as their chips open them.
    void openEntryTypeSheet();
    void openSortSheet();
    void openPeriodSheet();
    void openCategorySheet();
    void openTypeSheet();
    void openPaymentMethodSheet();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderChips();
    void renderSummary();
    void renderList();
    QWidget* buildEmptyState();
    QWidget* buildFailureView();
    void addChip(const QString& objectName, const QString& icon, const QString& label, bool selected, void (ExpenseSearchScreen::*open)());
    void leaveQueryField();
    QCoro::Task<> openRowAsync(int row);
    bool hasPaymentMethodHistory() const;
    void followCurrency();

    ProviderContainer& _container;
    ExpenseSearchController* _controller;
    FollowedCurrencyFormatter _formatter;
    std::optional<PaymentMethodResolver> _paymentMethods;
    QLineEdit* _query = nullptr;
    QToolButton* _clear = nullptr;
    QHBoxLayout* _chips = nullptr;
    QWidget* _summary = nullptr;
    QLabel* _summaryCount = nullptr;
    QLabel* _summaryExcluded = nullptr;
    QLabel* _summaryTotals = nullptr;
    QStackedWidget* _stack = nullptr;
    QListView* _list = nullptr;
    ExpenseSearchResultsModel* _model = nullptr;
    ExpenseSearchDelegate* _delegate = nullptr;
    ExpenseListImageStrips* _imageStrips = nullptr;
    QLabel* _emptyIcon = nullptr;
    QLabel* _emptyTitle = nullptr;
    QLabel* _emptyLine = nullptr;
    int _renderedGeneration = -1;
    bool _renderedPartial = false;  // the rows set were a partial result's
    bool _focusRequested = false;
};

}  // namespace quillet
