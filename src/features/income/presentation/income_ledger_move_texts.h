#pragma once

#include "features/income/domain/income_ledger_move_policy.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QList>
#include <QString>

namespace quillet {

// The display name of a ledger in the app language: the main ledger, the
// group's name from the list, or "Separate" for a group not in the list.
// The income entry screens also name their ledger field with it.
QString incomeLedgerName(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups);

// The texts of the income move flow. The failure texts speak of an
// "expense": they are the ledger move's texts, kept as they are.
namespace income_ledger_move_texts {

QString confirmTitle(const QString& targetName);
QString confirmBody(bool fromPersonal, const QString& sourceName, const QString& targetName);
QString cancelButton();
QString moveButton();
QString moved(const QString& targetName);
QString blocked(IncomeLedgerMoveBlock block);
QString sourceMissing();
// The text for a move's failure message.
QString failure(const QString& message);

}  // namespace income_ledger_move_texts

}  // namespace quillet
