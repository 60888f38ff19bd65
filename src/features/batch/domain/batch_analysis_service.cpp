/*
 * Builds the AI client for batch reading and hands it to the runs. The create function gathers
 * currency, recogniser and ports from the container, the constructor makes one client in the
 * currency's request language, and each analyzeImages call gives a new, unstarted run a share of
 * that client.
 */
#include "features/batch/domain/batch_analysis_service.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "features/receipt/domain/text_recognizer.h"
#include "platform/state/provider_container.h"
#include "services/ai_service_ports.h"
#include "services/gemini_service_provider.h"

namespace quillet {

BatchAnalysisService::BatchAnalysisService(std::shared_ptr<const CurrencyConfig> currency, std::shared_ptr<TextRecognizer> ocr,
                                           GeminiServicePorts ports)
    : _ocr(std::move(ocr)), _gemini(std::make_shared<GeminiService>(aiLocaleFor(currency.get()), std::move(ports))) {}

std::unique_ptr<BatchAnalysisService> BatchAnalysisService::create(ProviderContainer& container) {
    GeminiServicePorts ports = *container.read(geminiServicePortsProvider);
    // The gaps are filled in on a local copy, so the container's own ports stay as they are; a
    // port that is already set wins over the provider's.
    if (!ports.analytics) ports.analytics = container.read(aiAnalyticsProvider);
    if (!ports.usageCounter) ports.usageCounter = container.read(aiUsageCounterProvider);
    return std::make_unique<BatchAnalysisService>(container.read(currencyConfigProvider), container.read(ocrServiceProvider),
                                                  std::move(ports));
}

QString BatchAnalysisService::aiLocaleFor(const CurrencyConfig* currency) {
    return currency ? currency->geminiLocale() : QStringLiteral("ko");
}

std::unique_ptr<BatchAnalysisRun> BatchAnalysisService::analyzeImages(QList<BatchImageItem> items,
                                                                      BatchAnalysisRun::ItemCallback onItemComplete,
                                                                      BatchAnalysisRun::RateLimitCallback onRateLimitExceeded) const {
    // The run co-owns the client, so the client lives on even if this service goes first.
    return std::make_unique<BatchAnalysisRun>(_gemini, std::move(items), std::move(onItemComplete), std::move(onRateLimitExceeded));
}

}  // namespace quillet
