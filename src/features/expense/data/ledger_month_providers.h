#pragma once

#include "features/expense/domain/ledger_month_store.h"
#include "features/expense_search/domain/ledger_search_source.h"
#include "platform/state/provider.h"

#include <QDate>

#include <functional>

namespace quillet {

// How a shared ledger's month store and search source are built; the
// shared-ledger data installs its own. Until then every call of them fails
// with a clear message.
using SharedLedgerMonthStoreFactory = std::function<std::shared_ptr<LedgerMonthStore>(Ref& ref, const QString& groupId)>;
// The search source factory may wait (a group's source needs its
// categories); it watches what it needs through the Ref before suspending.
using SharedLedgerSearchSourceFactory =
    std::function<QCoro::Task<std::shared_ptr<LedgerSearchSource>>(Ref& ref, const QString& groupId)>;
extern const ValueProvider<SharedLedgerMonthStoreFactory> sharedLedgerMonthStoreFactoryProvider;
extern const ValueProvider<SharedLedgerSearchSourceFactory> sharedLedgerSearchSourceFactoryProvider;

// The month store of a ledger, for the life of the container: the personal
// store over the expense and income repositories, or the group's store.
extern const FamilyProvider<LedgerMonthStore, LedgerRef> ledgerMonthStoreProvider;

// One loaded ledger month, loaded again after every change of the expense
// data version and stamped with a process-wide counter that rises with each
// successful load. A failed load is an error carrying the store's message.
// Released when unwatched.
extern const FutureFamilyProvider<LedgerMonthData, LedgerMonthKey> ledgerMonthDataProvider;

// The search source of a ledger; a new one for each watcher's life.
extern const FutureFamilyProvider<std::shared_ptr<LedgerSearchSource>, LedgerRef> ledgerSearchSourceProvider;

// The personal expenses of one day (the desktop calendar) and of one month
// (keyed by any day of it; the scaffold uses the first), newest first with
// the ledger tie-break; any failure is an empty list. Neither follows the
// data version: the screens that change expenses invalidate them.
extern const FutureFamilyProvider<QList<Expense>, QDate> dateExpensesProvider;
extern const FutureFamilyProvider<QList<Expense>, QDate> monthlyExpensesProvider;

}  // namespace quillet
