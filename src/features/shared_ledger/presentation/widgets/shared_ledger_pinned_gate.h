#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include <QWidget>

#include <optional>

namespace quillet {

// The gate of a screen that belongs to one group, named by its route. A
// blank id is no pin: the screen works on the selected group, with the group
// selector above it. A pinned group is handed to the builder as the selected
// one (the stored choice stays as it is); a pinned group the user no longer
// has shows the not-available view, whose Back pops the page or, with
// nothing below, goes to the ledger management.
class SharedLedgerPinnedGate : public QWidget {
    Q_OBJECT
public:
    SharedLedgerPinnedGate(ProviderContainer& container, QString title, std::optional<QString> groupId,
                           SharedLedgerGate::Builder builder, QWidget* parent = nullptr);

    SharedLedgerGate* gate() const { return _gate; }
    bool isPinned() const { return !_pinnedId.isEmpty(); }
    void setNavigator(Navigator* navigator);

private:
    QWidget* notAvailableView(QWidget* parent);
    void leave();

    QString _pinnedId;  // trimmed; empty when not pinned
    SharedLedgerGate* _gate = nullptr;
};

}  // namespace quillet
