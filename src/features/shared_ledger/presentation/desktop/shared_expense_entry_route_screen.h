#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace quillet {

class ProviderContainer;
class SharedLedgerGate;

// The page of "/shared/expense/:id", "/shared/expense/add" and the shared
// form of "/expense/add": the expense entry of a shared group inside the
// shared-ledger gate. A group the route names is pinned (the entry works on
// it, or tells that it is not available); otherwise the selected group is
// used. Without a signed-in account it asks for one. The entry itself comes
// from the builder, so that this page does not know the entry screen.
class SharedExpenseEntryRouteScreen : public QWidget {
    Q_OBJECT
public:
    // Given the Ready state (its selected group is the entry's group) and
    // the signed-in user's id.
    using EntryBuilder = std::function<QWidget*(const SharedLedgerAccessReady& ready, const QString& userId, QWidget* parent)>;

    SharedExpenseEntryRouteScreen(ProviderContainer& container, const QVariantMap& arguments, EntryBuilder entry,
                                  QWidget* parent = nullptr);

    SharedLedgerGate* gate() const { return _gate; }
    const QVariantMap& arguments() const { return _arguments; }

private:
    QWidget* buildReady(const SharedLedgerAccessReady& ready, QWidget* parent);
    QWidget* noticeView(QWidget* parent, const QString& objectName, const QString& title, const QString& message,
                        const QString& action, std::function<void()> onAction);

    ProviderContainer& _container;
    QVariantMap _arguments;
    QString _pinnedGroupId;
    EntryBuilder _entry;
    SharedLedgerGate* _gate = nullptr;
};

}  // namespace quillet
