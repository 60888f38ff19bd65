#include "features/expense/presentation/ledger_month_refresh_hooks.h"

namespace quillet {

LedgerMonthRefreshHooks::LedgerMonthRefreshHooks() {
    // The calendar adds the invalidation of its month data for the ledger
    // and month here once it exists.
}

void LedgerMonthRefreshHooks::run(ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month) const {
    for (const Hook& hook : _hooks) hook(container, ledger, month);
}

}  // namespace quillet
