#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quillet {

class ExpenseTabController;
class ExpenseTabFilterPanel;
class ExpenseTabResultPanel;
class ProviderContainer;

// The expenses tab of the sidebar: the filter panel on the left and the
// found expenses on the right, searched in the personal ledger. The tab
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

    // Writes the shown expenses, in their order, into a workbook at the path
    // the save dialog gives; the old file there is replaced only by a
    // complete new one.
    QCoro::Task<> exportToExcel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    ProviderContainer& _container;
    ExpenseTabController* _controller;
    ExpenseTabFilterPanel* _filters = nullptr;
    ExpenseTabResultPanel* _results = nullptr;
};

}  // namespace quillet
