#pragma once

#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider_container.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace quillet {

// What else reloads when a month list refreshes one ledger month: other views
// of that month (the calendar) invalidate their data here. The hooks only
// start reloads.
class LedgerMonthRefreshHooks {
public:
    using Hook = std::function<void(ProviderContainer&, const LedgerRef& ledger, const QDateTime& month)>;

    LedgerMonthRefreshHooks();  // with the hooks of the views that exist
    void add(Hook hook) { _hooks.push_back(std::move(hook)); }
    void run(ProviderContainer& container, const LedgerRef& ledger, const QDateTime& month) const;

private:
    std::vector<Hook> _hooks;
};

inline const Provider<LedgerMonthRefreshHooks> ledgerMonthRefreshHooksProvider{
    [](Ref&) { return std::make_shared<LedgerMonthRefreshHooks>(); }, QStringLiteral("ledgerMonthRefreshHooksProvider")};

}  // namespace quillet
