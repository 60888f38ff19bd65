#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class CurrencyFormatter;
class ProviderContainer;
struct SharedBudget;
struct SharedCategory;

// The budget hub of one group (the Ready state's selected group): the main
// budget with its cycle and seed, the category budget and custom budget
// counts, and the way to the budget report. It reads the group's budget,
// categories and custom budgets fresh from the backend while it shows and
// reads them again when a settings page it opened closes. A value that could
// not be read is left out, without an error text.
class SharedBudgetHub : public QWidget {
    Q_OBJECT
public:
    SharedBudgetHub(ProviderContainer& container, SharedLedgerAccessReady ready, QWidget* parent = nullptr);

    const QString& groupId() const { return _ready.selectedGroup.id; }

    // "Starts on day 25 each month · Fixed daily 5,000원": the cycle start,
    // then the mode and the daily seed when there is a seed above 0.
    static QString summaryOf(const SharedBudget& budget, const CurrencyFormatter& formatter);
    static QString cycleStartText(int startDay, bool useLastDayOfMonth);
    // Categories whose budget is above 0 (a missing amount counts as 0).
    static int categoryBudgetCount(const QList<SharedCategory>& categories);

    // Pushes the route and, once its page closes, reads the three values
    // again; hands the page's result on.
    QCoro::Task<QVariant> pushAndRefresh(QString location);

private:
    void render();
    void push(const QString& location);
    void invalidateValues();
    QWidget* mainBudgetCard(QWidget* parent);
    QWidget* navRow(const QString& objectName, const QString& title, std::optional<int> count, bool loading,
                    std::function<void()> onTap, QWidget* parent);

    ProviderContainer& _container;
    SharedLedgerAccessReady _ready;
    QVBoxLayout* _column = nullptr;
    QWidget* _body = nullptr;
};

}  // namespace quillet
