#pragma once

#include "platform/state/provider.h"

namespace quillet {

class SharedExpenseRepository;

// Kept for the life of the container, over the one expense database and
// backend client.
extern const Provider<SharedExpenseRepository> sharedExpenseRepositoryProvider;

}  // namespace quillet
