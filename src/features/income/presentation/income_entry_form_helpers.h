#pragma once

#include "data/default_categories.h"
#include "features/income/domain/income_ledger_move_fields.h"
#include "features/income/presentation/income_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QList>
#include <QVariantMap>

namespace quillet {

// The default income categories a shared ledger without any is given, named
// in the interface's language; none for the personal ledger.
QList<DefaultCategory> incomeEntrySeeds(const LedgerRef& target);

// A screen argument "date" when it holds a date-time; else invalid.
QDateTime incomeEntryArgumentDate(const QVariantMap& arguments);

// The form's values as a move to another ledger carries them.
IncomeLedgerMoveFields incomeLedgerMoveFields(const IncomeEntryReady& form);

}  // namespace quillet
