#pragma once

#include "core/currency/followed_currency_formatter.h"

#include <QFrame>
#include <QHash>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QStackedWidget;

namespace quillet {

class ExpenseTabController;
class ExpenseTabIncomeRowDelegate;
class ExpenseTabIncomeRowsModel;
class ProviderContainer;
struct Income;

// The right-hand card of the expenses tab on the Income segment: count and
// total, the column header and the found incomes. A row opens the income
// editor; its delete button asks first. It renders the tab's controller.
class ExpenseTabIncomePanel : public QFrame {
    Q_OBJECT
public:
    ExpenseTabIncomePanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent = nullptr);

    QListView* rowsView() const { return _rows; }
    ExpenseTabIncomeRowsModel* rowsModel() const { return _model; }
    bool isCompact() const { return _compact; }
    // Empty while the names load, else the name or "Other".
    QString categoryName(const Income& income) const;

    void openRow(int row);
    QCoro::Task<> confirmDeleteRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void writeAmounts();
    void onClicked(const QModelIndex& index, const QPoint& position);
    QCoro::Task<> loadCategoryNames();

    ProviderContainer& _container;
    ExpenseTabController& _controller;
    FollowedCurrencyFormatter _formatter;
    bool _compact = false;
    QLabel* _count = nullptr;
    QLabel* _total = nullptr;
    class ExpenseTabIncomeColumnHeader* _columnHeader = nullptr;
    QStackedWidget* _body = nullptr;
    QListView* _rows = nullptr;
    ExpenseTabIncomeRowsModel* _model = nullptr;
    ExpenseTabIncomeRowDelegate* _delegate = nullptr;
    QHash<QString, QString> _categoryNames;
    bool _namesLoaded = false;
};

}  // namespace quillet
