#pragma once

#include "platform/state/provider.h"
#include "services/gemini_service.h"

namespace quillet {

// The backend client and device identifier that the AI client needs. Start-up
// overrides it once both exist; reading it without that override fails. The
// analytics and usage ports default to aiAnalyticsProvider and
// aiUsageCounterProvider.
extern const Provider<GeminiServicePorts> geminiServicePortsProvider;

// The AI client in the request language of the current currency; a change of
// currency builds a new one.
extern const Provider<GeminiService> geminiServiceProvider;

}  // namespace quillet
