#pragma once

#include "features/budget/presentation/budget_report_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetReportSource;
class ProviderContainer;

// Loads the budget report of one ledger. Loads overlap freely: every load
// takes a new request number and drops its remaining work at its next wait
// once a newer load started or the loader went away, so only the latest load
// changes the state. A silent load never shows the loading state or an error
// and keeps what is shown where a call fails.
class BudgetReportLoader : public QObject {
    Q_OBJECT
public:
    BudgetReportLoader(ProviderContainer& container, LedgerRef ledger, QObject* parent = nullptr);

    const BudgetReportState& state() const { return _state; }
    const LedgerRef& ledger() const { return _ledger; }
    int requestCounter() const { return _requestCounter; }

    QCoro::Task<void> load(bool silent = false);
    // Shows another cycle (a loud load of it).
    QCoro::Task<void> moveTo(BudgetCycle cycle);
    // Shows a custom budget, or the main budget for none (a loud load).
    QCoro::Task<void> selectCustomBudget(std::optional<QString> budgetId);
    // Views one period of the selected custom budget; none for the latest.
    void selectCustomPeriod(std::optional<int> index);

    // The ledger's report source, once it is ready.
    QCoro::Task<std::shared_ptr<BudgetReportSource>> source();
    // The cycle to show among the listed ones.
    BudgetCycle resolveCycle(const QList<BudgetCycle>& cycles, const QDateTime& now) const;

Q_SIGNALS:
    void changed();

private:
    bool isStale(int request) const { return request != _requestCounter; }
    QCoro::Task<void> loadCustom(std::shared_ptr<BudgetReportSource> source, QString budgetId, int request, bool silent);

    ProviderContainer& _container;
    LedgerRef _ledger;
    BudgetReportState _state;
    int _requestCounter = 0;
};

}  // namespace quillet
