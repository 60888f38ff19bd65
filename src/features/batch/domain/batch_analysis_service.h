#pragma once

#include "features/batch/domain/batch_analysis_run.h"
#include "services/gemini_service.h"

#include <QList>

#include <memory>

namespace quillet {

class CurrencyConfig;
class ProviderContainer;
class TextRecognizer;

// Reads the queue items that wait for analysis through the AI proxy and
// reports one result per payment found, or one failure or discard per item.
// It writes nothing: the queue page applies the results. Every image is read
// by the vision request on the desktop, so the text recogniser it is given is
// kept for the mobile path only. Holds an AI client of its own, in the
// request language of the user's currency.
class BatchAnalysisService {
public:
    BatchAnalysisService(std::shared_ptr<const CurrencyConfig> currency, std::shared_ptr<TextRecognizer> ocr,
                         GeminiServicePorts ports);

    // A service over the application's currency, text recogniser and AI ports.
    static std::unique_ptr<BatchAnalysisService> create(ProviderContainer& container);

    // "en" for dollars, "ja" for yen, "ko" for anything else and for none.
    static QString aiLocaleFor(const CurrencyConfig* currency);

    const GeminiService& gemini() const { return *_gemini; }

    // A run over the items (the caller passes the pending ones); it works
    // once started and may be cancelled from outside.
    std::unique_ptr<BatchAnalysisRun> analyzeImages(QList<BatchImageItem> items, BatchAnalysisRun::ItemCallback onItemComplete,
                                                    BatchAnalysisRun::RateLimitCallback onRateLimitExceeded) const;

private:
    std::shared_ptr<TextRecognizer> _ocr;
    std::shared_ptr<GeminiService> _gemini;
};

}  // namespace quillet
