/*
 * Builds the shared-ledger local data source when its provider runs the factory, handing it the
 * one ExpenseDatabase instance by reference; Ref goes unused.
 */
#include "features/shared_ledger/data/shared_ledger_local_data_source_provider.h"

#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"

namespace quillet {

const Provider<SharedLedgerLocalDataSource> sharedLedgerLocalDataSourceProvider{
    [](Ref&) { return std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance()); },
    QStringLiteral("sharedLedgerLocalDataSourceProvider")};

}  // namespace quillet
