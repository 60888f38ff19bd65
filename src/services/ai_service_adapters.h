#pragma once

#include "services/ai_service_ports.h"

namespace quillet {

// The AI client's events and usage counts, handed to the analytics and
// usage-limits services. Start-up installs them with these overrides; tests
// that want silence keep the do-nothing defaults.
Override aiAnalyticsToAnalyticsService();
Override aiUsageToAppConfigService();

}  // namespace quillet
