#pragma once

#include <QVariantMap>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace quillet {

class CategoryManagementBody;
class CategoryManagementFab;
class ProviderContainer;

// The personal ledger's category page ("/settings/category"): an expense
// and an income tab, each with its body and its add button.
class CategoryManagementPage : public QWidget {
public:
    // "isIncome" opens the income tab first.
    explicit CategoryManagementPage(ProviderContainer& container, const QVariantMap& arguments = {},
                                    QWidget* parent = nullptr);

    QTabBar* tabs() const { return _tabs; }
    CategoryManagementBody* body(bool income) const { return income ? _incomeBody : _expenseBody; }
    CategoryManagementFab* fab(bool income) const { return income ? _incomeFab : _expenseFab; }
    void selectTab(bool income);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFabs();

    QTabBar* _tabs = nullptr;
    QStackedWidget* _bodies = nullptr;
    CategoryManagementBody* _expenseBody = nullptr;
    CategoryManagementBody* _incomeBody = nullptr;
    CategoryManagementFab* _expenseFab = nullptr;
    CategoryManagementFab* _incomeFab = nullptr;
};

}  // namespace quillet
