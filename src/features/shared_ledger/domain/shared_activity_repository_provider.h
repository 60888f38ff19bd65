#pragma once

#include "platform/state/provider.h"

namespace quillet {

class SharedActivityRepository;

// Kept for the life of the container, over the one backend client.
extern const Provider<SharedActivityRepository> sharedActivityRepositoryProvider;

}  // namespace quillet
