#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QToolButton>

#include <functional>

namespace quillet {

// A pill-shaped menu button named after the current ledger: the main ledger,
// then one entry per group, and "Add ledger" only with an add action.
// Choosing an entry hands its ledger to the selection action.
class LedgerDropdownChip : public QToolButton {
    Q_OBJECT
public:
    using Select = std::function<void(const LedgerRef&)>;

    LedgerDropdownChip(LedgerRef current, QList<SharedLedgerGroup> groups, Select onSelect,
                       std::function<void()> onAddLedger = {}, QWidget* parent = nullptr);

    void setLedgers(LedgerRef current, QList<SharedLedgerGroup> groups);
    // The name the chip shows for a ledger: the group's name, "Separate" for a
    // group it does not know.
    static QString nameOf(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups);
    // Runs the selection as the menu entry of `ledger` would.
    void choose(const LedgerRef& ledger);

private:
    void render();

    LedgerRef _current;
    QList<SharedLedgerGroup> _groups;
    Select _onSelect;
    std::function<void()> _onAddLedger;
};

}  // namespace quillet
