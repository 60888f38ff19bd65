#pragma once

#include "platform/state/provider.h"

namespace quillet {

class SharedLedgerLocalDataSource;

// Kept for the life of the container, over the one expense database.
extern const Provider<SharedLedgerLocalDataSource> sharedLedgerLocalDataSourceProvider;

}  // namespace quillet
