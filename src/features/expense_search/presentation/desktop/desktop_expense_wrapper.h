#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

class QButtonGroup;
class QStackedWidget;

namespace quillet {

class ExpenseTabController;
class ExpenseTabFilterPanel;
class ExpenseTabIncomePanel;
class ExpenseTabMonthSelector;
class ExpenseTabResultPanel;
class ProviderContainer;
class ScopedLedgerDropdownChip;
class SharedLedgerGate;

// The expenses tab of the sidebar. For the personal ledger: the filter
// panel on the left and the found expenses (or incomes) on the right. For a
// shared ledger: that ledger's month list under a month selector. The tab
// builds its panels and runs its first search when it is first shown, so
// that start-up does not search for a tab nobody looks at.
class DesktopExpenseWrapper : public QWidget {
    Q_OBJECT
public:
    explicit DesktopExpenseWrapper(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopExpenseWrapper() override;

    ExpenseTabController& controller() const { return *_controller; }
    ExpenseTabFilterPanel* filterPanel() const { return _filters; }
    ExpenseTabResultPanel* resultPanel() const { return _results; }
    ExpenseTabIncomePanel* incomePanel() const { return _incomes; }
    // The Expense / Income switch; hidden unless the user has incomes.
    QWidget* segmentSwitch() const { return _segments; }
    ExpenseTabMonthSelector* monthSelector() const { return _monthSelector; }
    ScopedLedgerDropdownChip* ledgerChooser() const { return _ledgerChooser; }
    // Built the first time the shared view shows.
    SharedLedgerGate* sharedGate() const { return _sharedGate; }
    bool showsSharedView() const;

    // Writes the shown expenses, in their order, into a workbook at the path
    // the save dialog gives; the old file there is replaced only by a
    // complete new one. The workbook is written on a worker thread; the
    // result panel's Cancel stops it before anything is saved.
    QCoro::Task<> exportToExcel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildSegmentSwitch();
    void render();

    ProviderContainer& _container;
    ExpenseTabController* _controller;
    ScopedLedgerDropdownChip* _ledgerChooser = nullptr;
    QWidget* _segments = nullptr;
    QButtonGroup* _segmentButtons = nullptr;
    ExpenseTabMonthSelector* _monthSelector = nullptr;
    QStackedWidget* _content = nullptr;
    QStackedWidget* _resultStack = nullptr;
    ExpenseTabFilterPanel* _filters = nullptr;
    ExpenseTabResultPanel* _results = nullptr;
    ExpenseTabIncomePanel* _incomes = nullptr;
    SharedLedgerGate* _sharedGate = nullptr;
    // Set to stop the running export's writing; a new one per export.
    std::shared_ptr<std::atomic<bool>> _exportCancel;
};

}  // namespace quillet
