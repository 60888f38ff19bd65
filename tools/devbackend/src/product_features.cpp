#include "product_features.h"

#include "dev_backend.h"

namespace quillet::devbackend {

void registerProductFeatures(DevBackend& backend) {
    // Features register here as they arrive (usage limits, AI proxy, sync,
    // account and desktop session, receipt images).
    (void)backend;
}

}  // namespace quillet::devbackend
