#pragma once

#include "features/budget/domain/custom_budget_entity.h"
#include "features/budget/presentation/budget_report_state.h"

#include <QFrame>

#include <functional>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// A rounded pill of the budget selector: an optional icon and a label.
class BudgetSelectorPill : public QFrame {
    Q_OBJECT
public:
    BudgetSelectorPill(const QString& label, std::optional<QString> iconName, bool selected, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    bool isSelected() const { return _selected; }
    QString label() const { return _label; }
    void tap() const { _onTap(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _label;
    bool _selected;
    std::function<void()> _onTap;
};

// The row of pills above the report: the main budget, then each custom
// budget in the order listed. `onSelect` gets none for the main budget.
QWidget* buildBudgetSelector(const QList<CustomBudgetEntity>& budgets, const std::optional<QString>& selectedId,
                             std::function<void(std::optional<QString>)> onSelect, QWidget* parent);

// The status card of one custom period.
struct CustomStatusCardInputs {
    CustomPeriodView period;
    const CurrencyFormatter* formatter = nullptr;
    std::function<void()> openSettings;  // empty: the "Budget" row has no action
    std::function<void()> openRollover;
    std::function<void()> openPeriodSearch;
};
QWidget* buildCustomStatusCard(const CustomStatusCardInputs& inputs, QWidget* parent);

// The panel shown for a custom budget without any period.
QWidget* buildCustomNoPeriodPanel(QWidget* parent);

}  // namespace quillet
