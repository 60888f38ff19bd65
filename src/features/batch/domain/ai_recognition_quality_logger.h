#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "features/expense/domain/payment_source_type.h"
#include "models/parsed_expense_data.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillet {

// One outcome of an AI reading, as the quality event describes it.
struct AiAnalysisOutcome {
    QString traceId;
    PaymentSourceType sourceType = PaymentSourceType::gallery;
    QString requestType;  // "payment_vision", "payment_parse", "notification_parse"
    QString outcome;      // "ai_success", "ai_empty", "rate_limited", ...
    bool success = false;
    bool aiReturnedEmpty = false;
    bool autoDiscarded = false;
    bool hasImage = false;
    std::optional<QString> imagePath;
    int resultCount = 0;
    std::optional<QString> errorCode;
    // The text of an accepted notification payment is left out unless forced.
    bool forceIncludeText = false;
    std::optional<QString> ocrText;
    std::shared_ptr<const ParsedExpenseData> parsedData;
};

// What a decision event may add about the item's data.
struct AiDecisionDetails {
    std::optional<int> mergeCount;  // default: the linked sources plus the item
    std::shared_ptr<const ParsedExpenseData> previousData;
    std::shared_ptr<const ParsedExpenseData> updatedData;
    std::optional<bool> wasUserEdited;
};

// Measures how well the AI reads payments and what the user then does with
// each reading: `ai_recognition_quality` once per analysis outcome and
// `ai_recognition_decision` when an item's fate is decided. Neither carries
// a text in the clear: texts are redacted and capped at 2,000 characters,
// stores are sent as a length, category, date and time only as "set".
// Logging never disturbs the caller: every error is logged and dropped.
class AiRecognitionQualityLogger {
public:
    static constexpr int kMaxAnonymizedTextLength = 2000;

    static void logAnalysisResult(const AiAnalysisOutcome& outcome);
    // `actionSource`: "ai_analysis", "auto_match", "desktop_queue_edit", ...;
    // `decision`: "saved_as_is", "saved_after_edit", "edited", "deleted", ...
    static void logUserDecision(const QString& actionSource, const QString& decision, const BatchImageItem& item,
                                const AiDecisionDetails& details = {});

    // "payment_vision" for an image sent as it is, "notification_parse" for a
    // captured notification, else "payment_parse".
    static QString requestTypeForSource(PaymentSourceType sourceType, bool directVision = false);
};

}  // namespace quillet
