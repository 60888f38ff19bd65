#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QWidget>

#include <QStringList>

#include <functional>
#include <vector>

namespace quillet {

class ProviderContainer;
class SharedLedgerGroupChip;

// A row of chips, one per group of the ready access and an "Add ledger"
// chip, that switches the separate ledger in use. The selected group's chip
// is filled; tapping it again writes nothing. The row scrolls sideways.
class SharedLedgerGroupSelector : public QWidget {
    Q_OBJECT
public:
    SharedLedgerGroupSelector(ProviderContainer& container, SharedLedgerAccessReady ready, std::function<void()> onAddLedger,
                              QWidget* parent = nullptr);

    // Shows another ready state (the same chips stay, so a change animates).
    void setReady(SharedLedgerAccessReady ready);
    // Applies a tap on the chip of `groupId`: stores the choice for the
    // signed-in account and evaluates the access again. A failed write is
    // not caught here; it reaches the unhandled-error guard.
    void selectGroup(const QString& groupId);

private:
    void render();

    ProviderContainer& _container;
    SharedLedgerAccessReady _ready;
    std::function<void()> _onAddLedger;
    QWidget* _row = nullptr;
    QStringList _shownKeys;  // id and name of each group chip shown
    std::vector<SharedLedgerGroupChip*> _groupChips;
};

}  // namespace quillet
