#pragma once

#include <QPushButton>

#include <functional>

namespace quillet {

// The ledger field of an expense that cannot move: the ledger's name with a
// lock; a click tells why.
class DesktopLockedLedgerChip : public QPushButton {
    Q_OBJECT
public:
    DesktopLockedLedgerChip(const QString& label, bool shared, std::function<void()> onTap, QWidget* parent = nullptr);
};

}  // namespace quillet
