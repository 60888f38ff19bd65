#pragma once

#include <QToolButton>

class QMenu;

namespace quillet {

class ProviderContainer;

// The ledger chooser: a pill-shaped menu button named after the current
// ledger, offering the main ledger and the user's shared ledgers. Choosing
// one sets the chosen ledger scope and, for a shared one, stores the group
// as the account's selection. Hidden while the scope is personal and shared access is not ready.
class ScopedLedgerDropdownChip : public QToolButton {
    Q_OBJECT
public:
    explicit ScopedLedgerDropdownChip(ProviderContainer& container, QWidget* parent = nullptr);

    static QString personalLedgerName();
    // The pill look and popup menu every ledger chooser chip shares.
    static void applyChipLook(QToolButton& chip);
    // Empties a chip's menu. Choosing an entry re-renders the chip, so the
    // entry being triggered (and those a caller still holds) must outlive
    // the current signal: they are deleted once control returns to the loop.
    static void clearChoices(QMenu& menu);
    // Chooses the personal ledger (an empty id) or a shared group.
    void choose(const QString& groupId);

private:
    void render();

    ProviderContainer& _container;
};

}  // namespace quillet
