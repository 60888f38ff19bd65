#pragma once

#include "base/json.h"

#include <QString>

namespace quillet {

// Where sync telemetry events go: the analytics batching client implements
// it (its capture), so the sync code needs nothing else of analytics.
class SyncTelemetrySink {
public:
    virtual ~SyncTelemetrySink() = default;
    // May throw; the telemetry logs it and carries on.
    virtual void capture(const QString& event, const Json& properties) = 0;
};

}  // namespace quillet
