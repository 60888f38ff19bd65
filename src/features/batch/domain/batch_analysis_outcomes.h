#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quillet {

// How one failed reading is stored on its queue item and reported to the
// recognition-quality analytics. The stored texts are the same in every
// display language.
struct AnalysisFailure {
    std::optional<QString> storedText;
    bool isRateLimited = false;
    QString qualityOutcome;  // "rate_limited", "server_busy", "api_error", ...
    std::optional<QString> errorCode;
};

// The failure vocabulary of the batch analysis, one operation per place an
// error can arise.
class BatchAnalysisOutcomes {
public:
    // An error of the image request for one item.
    static AnalysisFailure imageError(const std::exception_ptr& error);
    // An image item not sent because an earlier one hit the usage limit.
    static AnalysisFailure imageSkippedByRateLimit();
    static AnalysisFailure imageWithoutPayment();
    // A failed item of a text batch reply, by the reply's error text; also a
    // general text read without a payment (no error text).
    static AnalysisFailure textReplyError(const std::optional<QString>& replyError);
    // An error of a whole text batch.
    static AnalysisFailure textBatchError(const std::exception_ptr& error);

    // The error's own type name, without namespaces ("Error", "TimeoutError").
    static QString errorTypeName(const std::exception_ptr& error);
};

}  // namespace quillet
