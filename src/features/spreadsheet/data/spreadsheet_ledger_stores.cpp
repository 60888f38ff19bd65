/*
 * Collects the personal ledger's stores from the provider container: the expense store is read
 * directly, so an exception from it reaches the caller, while the two income stores go through a
 * helper that turns any exception into a null pointer.
 */
#include "features/spreadsheet/data/spreadsheet_ledger_stores.h"

#include "features/expense/domain/expense_repository_provider.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "platform/state/provider_container.h"

namespace quillet {

namespace {

template <typename T>
std::shared_ptr<T> readSpreadsheetStoreIfAvailable(ProviderContainer& container, const Provider<T>& provider) {
    try {
        return container.read(provider);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

SpreadsheetLedgerStores SpreadsheetLedgerStores::personal(ProviderContainer& container) {
    return {container.read(expenseRepositoryProvider), readSpreadsheetStoreIfAvailable(container, incomeRepositoryProvider),
            readSpreadsheetStoreIfAvailable(container, incomeCategoryRepositoryProvider)};
}

}  // namespace quillet
