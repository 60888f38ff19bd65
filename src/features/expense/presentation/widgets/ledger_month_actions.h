#pragma once

#include "features/expense/domain/ledger_expense_item.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

class ProviderContainer;

// Loads the ledger month again: the month data of the key, then the other
// views of that month through ledgerMonthRefreshHooksProvider.
void refreshLedgerMonth(ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month);

// Opens the row's edit page and refreshes the month when it returns a
// change; a shared ledger also says what happened.
QCoro::Task<> openLedgerExpenseEdit(QWidget* view, ProviderContainer& container, LedgerRef ledger, LedgerExpenseItemPtr item,
                                    QDateTime month);
// Opens the add page of the month and refreshes the month after a save.
QCoro::Task<> openLedgerExpenseAdd(QWidget* view, ProviderContainer& container, LedgerRef ledger, QDateTime month);

}  // namespace quillet
