#pragma once

#include "platform/state/provider.h"

namespace quillet {

class SharedLedgerRepository;

// Kept for the life of the container, over the group mirror and the one backend client.
extern const Provider<SharedLedgerRepository> sharedLedgerRepositoryProvider;

}  // namespace quillet
