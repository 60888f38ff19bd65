#pragma once

#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "platform/state/provider_container.h"

namespace quillet {

// Makes the shared ledger's daily budget be fetched again from the backend.
inline void requestSharedDashboardRemoteRefresh(ProviderContainer& container) {
    container.updateState(sharedDashboardRefreshTickProvider, [](int n) { return n + 1; });
}

}  // namespace quillet
