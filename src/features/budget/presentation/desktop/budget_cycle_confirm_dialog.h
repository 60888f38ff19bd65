#pragma once

#include "features/budget/domain/budget_cycle.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillet {

// Asks before a stored budget moves to a new cycle start: the cycle that
// begins today, the one after it and, when category budgets are set, that
// they follow. Cancel (or Escape) answers false, OK true.
class BudgetCycleConfirmDialog : public QDialog {
public:
    BudgetCycleConfirmDialog(const BudgetCycle& current, const BudgetCycle& next, int categoryBudgetCount,
                             QWidget* parent = nullptr);

    // None only when the dialog went away with its parent.
    static QCoro::Task<std::optional<bool>> ask(QWidget* parent, BudgetCycle current, BudgetCycle next,
                                                int categoryBudgetCount);
    bool answer() const { return _answer; }

private:
    bool _answer = false;
};

}  // namespace quillet
