#pragma once

#include "features/budget/domain/custom_budget_rollover_entry.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include "widgets/sheet_frame.h"

#include <optional>

#include <qcoro/qcorotask.h>

class QStackedLayout;

namespace quillet {

class ProviderContainer;

// The carry-over history of one custom budget, newest period first. It reads
// the history once, from the ledger's budget report source, which it keeps
// alive while it is open.
class CustomBudgetRolloverSheet : public SheetFrame {
    Q_OBJECT
public:
    CustomBudgetRolloverSheet(ProviderContainer& container, QString budgetId, LedgerRef ledger = LedgerRef::personal(),
                              QWidget* parent = nullptr);
    ~CustomBudgetRolloverSheet() override;

    // Reports the opening with its source ("dashboard_desktop", "budget_report")
    // and completes when the sheet closes.
    static QCoro::Task<void> present(QWidget* parent, ProviderContainer& container, QString budgetId, QString source,
                                     LedgerRef ledger = LedgerRef::personal());

    // Whether the history has arrived (or failed).
    bool isSettled() const { return _settled; }

private:
    QCoro::Task<void> loadHistory(ProviderContainer& container);
    void showHistory(const QList<CustomBudgetRolloverEntry>& entries);
    void showMessage(const QString& objectName, const QString& text, const QColor& colour);

    QString _budgetId;
    LedgerRef _ledger;
    bool _settled = false;
    QStackedLayout* _pages = nullptr;
};

}  // namespace quillet
