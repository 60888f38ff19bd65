#pragma once

#include "features/sync/domain/sync_telemetry_sink.h"

namespace quillet {

// Sync telemetry goes straight to the batching client, not through the
// analytics service's event methods.
class PostHogSyncTelemetrySink final : public SyncTelemetrySink {
public:
    void capture(const QString& event, const Json& properties) override;
};

}  // namespace quillet
