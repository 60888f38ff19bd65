#pragma once

#include "features/income/domain/income_ledger_move_fields.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace quillet {

class ProviderContainer;

// Moves the income an entry screen edits to the ledger the user picked:
// checks that the move may start, asks to confirm, finds the source row,
// runs the move and shows the outcome in the screen's message bar (failures
// on red). True only when the income moved; the screen then announces the
// data change and closes with "moved". `incomeId` is the personal income's
// id or the shared income's cloud id; `onConfirmed` runs once the user said
// yes (the screens turn busy there). After every wait the flow stops with
// false if the screen is gone. Errors the move service raises reach the caller.
QCoro::Task<bool> runIncomeLedgerMoveFlow(QWidget* screen, ProviderContainer& container, IncomeLedgerMoveFields fields,
                                          QList<SharedLedgerGroup> groups, QString incomeId, std::function<void()> onConfirmed,
                                          LedgerRef source, LedgerRef target);

}  // namespace quillet
