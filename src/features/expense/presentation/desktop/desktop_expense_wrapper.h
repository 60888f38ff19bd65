#pragma once

#include <QWidget>

namespace quillet {

class ExpenseTabController;
class ExpenseTabFilterPanel;
class ExpenseTabResultPanel;
class ProviderContainer;

// The expenses tab of the sidebar: the filter panel on the left and the
// found expenses on the right, searched in the personal ledger.
class DesktopExpenseWrapper : public QWidget {
    Q_OBJECT
public:
    explicit DesktopExpenseWrapper(ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopExpenseWrapper() override;

    ExpenseTabController& controller() const { return *_controller; }
    ExpenseTabFilterPanel* filterPanel() const { return _filters; }
    ExpenseTabResultPanel* resultPanel() const { return _results; }

private:
    ProviderContainer& _container;
    ExpenseTabController* _controller;
    ExpenseTabFilterPanel* _filters;
    ExpenseTabResultPanel* _results;
};

}  // namespace quillet
