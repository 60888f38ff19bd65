#pragma once

#include "core/currency/followed_currency_formatter.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quillet {

class ExpenseTabController;
class ExpenseTabRowDelegate;
class ExpenseTabRowsModel;
class ProviderContainer;

// The right-hand card of the expenses tab: count and total, the Select and
// Excel buttons (or Cancel and the bulk delete in selection mode), the
// column header and the found expenses. It renders the tab's controller.
class ExpenseTabResultPanel : public QFrame {
    Q_OBJECT
public:
    ExpenseTabResultPanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent = nullptr);

    QListView* rowsView() const { return _rows; }
    ExpenseTabRowsModel* rowsModel() const { return _model; }
    bool isCompact() const { return _compact; }

    // What a click on the row does: toggles it in selection mode, else
    // opens the expense in the side panel.
    void activateRow(int row);
    void openRow(int row);
    QCoro::Task<> confirmDeleteRow(int row);
    QCoro::Task<> confirmDeleteSelected();

signals:
    void exportRequested();
    // The Cancel beside a running export's progress.
    void exportCancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void writeAmounts();
    void renderHeaderActions();
    void showContextMenu(const QPoint& position);

    ProviderContainer& _container;
    ExpenseTabController& _controller;
    FollowedCurrencyFormatter _formatter;
    bool _compact = false;
    int _renderedGeneration = -1;
    bool _renderedPartial = false;  // the rows set were a partial result's
    QLabel* _count = nullptr;
    QLabel* _total = nullptr;
    QWidget* _actions = nullptr;
    class ExpenseTabColumnHeader* _columnHeader = nullptr;
    QStackedWidget* _body = nullptr;
    QListView* _rows = nullptr;
    ExpenseTabRowsModel* _model = nullptr;
    ExpenseTabRowDelegate* _delegate = nullptr;
};

}  // namespace quillet
