#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_group.h"

#include <QList>

#include <QWidget>

namespace quillet {

class LedgerDropdownChip;
class ProviderContainer;

// The ledger chooser bound to the application's ledger scope and the
// shared-ledger access: a chip while there is something to choose, an
// empty box otherwise. Choosing a group switches the whole application to
// it and stores it as the account's choice; a shared scope left without any
// group (no account, no ledger) goes back to the main ledger after the
// current event, and a failed load leaves a chip that only leads back.
class ScopedLedgerDropdownChip : public QWidget {
    Q_OBJECT
public:
    explicit ScopedLedgerDropdownChip(ProviderContainer& container, QWidget* parent = nullptr);

    // The chip shown, or null while there is none.
    LedgerDropdownChip* chip() const { return _chip; }
    // Applies a choice as the chip's menu does.
    void select(const LedgerRef& ledger);
    // The personal ledger for an empty id, else that group.
    void choose(const QString& groupId);

private:
    enum class Shown { nothing, ready, error };
    void render();
    void showChip(Shown kind, const LedgerRef& current, const QList<SharedLedgerGroup>& groups);
    void scheduleScopeReset();

    ProviderContainer& _container;
    LedgerDropdownChip* _chip = nullptr;
    Shown _shown = Shown::nothing;
    bool _resetScheduled = false;
};

}  // namespace quillet
