#pragma once

#include "core/currency/followed_currency_formatter.h"
#include "features/budget/domain/budget_cycle.h"
#include "platform/state/provider_container.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quillet {


// The cycle's expenses and incomes as two tiles, shown only once an income
// was ever recorded and the current cycle is known.
class MonthlyFlowSummaryRow : public QWidget {
public:
    MonthlyFlowSummaryRow(ProviderContainer& container, QWidget* parent = nullptr);

    QString expenseText() const;
    QString incomeText() const;

private:
    void followCycle(const std::optional<BudgetCycle>& cycle);
    void updateVisibility();
    void writeAmounts();

    ProviderContainer& _container;
    FollowedCurrencyFormatter _formatter;
    // What the tiles show; nothing yet is "-".
    std::optional<qint64> _expenseSum;
    std::optional<qint64> _incomeSum;
    bool _hasIncome = false;
    std::optional<BudgetCycle> _cycle;
    Subscription _expenseTotal;
    Subscription _incomes;
    QLabel* _expenseValue = nullptr;
    QLabel* _incomeValue = nullptr;
};

}  // namespace quillet
