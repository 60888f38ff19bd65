/*
 * Wires the AI client into the provider graph: the ports come from the provider that start-up
 * overrides, gaps in them are filled, and the client is built from the result.
 */
#include "services/gemini_service_provider.h"

#include "core/currency/currency_provider.h"
#include "platform/state/provider_container.h"
#include "services/ai_service_ports.h"

#include <stdexcept>

namespace quillet {

const Provider<GeminiServicePorts> geminiServicePortsProvider{
    [](Ref&) -> std::shared_ptr<GeminiServicePorts> {
        throw std::logic_error("geminiServicePortsProvider must be overridden");
    },
    QStringLiteral("geminiServicePortsProvider")};

const Provider<GeminiService> geminiServiceProvider{
    [](Ref& ref) {
        const auto currency = ref.watch(currencyConfigProvider);
        // A copy, so the defaults filled in below stay out of the ports object that the provider
        // holds.
        GeminiServicePorts ports = *ref.read(geminiServicePortsProvider);
        if (!ports.analytics) ports.analytics = ref.read(aiAnalyticsProvider);
        if (!ports.usageCounter) ports.usageCounter = ref.read(aiUsageCounterProvider);
        return std::make_shared<GeminiService>(currency->geminiLocale(), std::move(ports));
    },
    QStringLiteral("geminiServiceProvider")};

}  // namespace quillet
