#pragma once

#include "features/expense/presentation/expense_entry_screen_inputs.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace quillet {

class ProviderContainer;
class SharedLedgerGate;
class SharedLedgerPinnedGate;

// The page of "/shared/expense/:id", "/shared/expense/add" and the shared
// form of "/expense/add": the expense entry of a shared group inside the
// shared-ledger gate. A group the route names is pinned (the entry works on
// it, or the gate tells that it is not available); otherwise the selected
// group is used, without the group selector. Without a signed-in account it
// asks for one. The page has no app bar: the gate's views fill it and the
// entry brings its own. The entry itself comes from the builder, so that
// this page does not know the entry screen.
class SharedExpenseEntryRouteScreen : public QWidget {
    Q_OBJECT
public:
    // Given every input of the route unchanged, with the selected group as the
    // initial ledger, the Ready state and the signed-in user's id.
    using EntryBuilder = std::function<QWidget*(ExpenseEntryScreenInputs inputs, QWidget* parent)>;

    SharedExpenseEntryRouteScreen(ProviderContainer& container, const QVariantMap& arguments, EntryBuilder entry,
                                  QWidget* parent = nullptr);

    SharedLedgerGate* gate() const { return _gate; }
    // Set when the route named a group.
    SharedLedgerPinnedGate* pinnedGate() const { return _pinnedGate; }
    const QVariantMap& arguments() const { return _arguments; }

private:
    QWidget* buildReady(const SharedLedgerAccessReady& ready, QWidget* parent);

    ProviderContainer& _container;
    QVariantMap _arguments;
    EntryBuilder _entry;
    SharedLedgerGate* _gate = nullptr;
    SharedLedgerPinnedGate* _pinnedGate = nullptr;
};

}  // namespace quillet
