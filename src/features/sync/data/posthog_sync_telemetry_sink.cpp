/*
 * Forwards each sync event and its properties unchanged to the process-wide PostHog client
 * instance.
 */
#include "features/sync/data/posthog_sync_telemetry_sink.h"

#include "services/analytics/posthog_client.h"

namespace quillet {

void PostHogSyncTelemetrySink::capture(const QString& event, const Json& properties) {
    PostHogClient::instance().capture(event, properties);
}

}  // namespace quillet
