/*
 * Registers the reload of the calendar's month data at construction and runs the hooks in the
 * order they were added, handing each the same container, ledger and month.
 */
#include "features/expense/presentation/ledger_month_refresh_hooks.h"

#include "features/dashboard/domain/calendar_data_provider.h"

namespace quillet {

LedgerMonthRefreshHooks::LedgerMonthRefreshHooks() {
    // The calendar's view of the same month.
    add([](ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month) {
        container.invalidate(calendarMonthDataProviderFor(ledger, month.date()));
    });
}

void LedgerMonthRefreshHooks::run(ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month) const {
    for (const Hook& hook : _hooks) hook(container, ledger, month);
}

}  // namespace quillet
