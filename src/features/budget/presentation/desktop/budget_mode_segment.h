#pragma once

#include "features/budget/domain/budget_mode.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace quillet {

// How the budget amount is entered: a monthly total, a fixed daily amount
// or a rolling daily amount, with one line on the chosen way. It shows the
// mode it is given and reports a choice; the caller stores it.
class BudgetModeSegment : public QWidget {
public:
    BudgetModeSegment(BudgetAmountInputMode mode, std::function<void(BudgetAmountInputMode)> onChanged,
                      QWidget* parent = nullptr);

    static QString labelOf(BudgetAmountInputMode mode);
    static QString descriptionOf(BudgetAmountInputMode mode);

    void setMode(BudgetAmountInputMode mode);
    BudgetAmountInputMode mode() const { return _mode; }
    QPushButton* segment(BudgetAmountInputMode mode) const;
    QLabel* description() const { return _description; }

private:
    BudgetAmountInputMode _mode;
    std::function<void(BudgetAmountInputMode)> _onChanged;
    QButtonGroup* _group;
    QLabel* _description;
};

}  // namespace quillet
