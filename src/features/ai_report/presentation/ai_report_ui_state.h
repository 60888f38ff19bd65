#pragma once

#include "features/ai_report/domain/ai_report_entity.h"
#include "features/ai_report/domain/ai_report_payload.h"
#include "features/ai_report/domain/ai_report_request.h"

#include <QString>

#include <variant>

namespace quillet {

enum class AiReportFailureKind { rateLimited, maintenance, unsupported, emptyNarrative, transient };

// The kind a failure message names, first match on the lower-cased text.
AiReportFailureKind aiReportFailureKindOf(const QString& message);
QString failureKindName(AiReportFailureKind kind);  // "rateLimited", ...
// Rate limits, maintenance and an unsupported report do not get better by trying again.
inline bool isRetryable(AiReportFailureKind kind) {
    return kind == AiReportFailureKind::transient || kind == AiReportFailureKind::emptyNarrative;
}

struct AiReportIdle {};
struct AiReportAdPending {};
struct AiReportNarrating {
    AiReportPayload payload;
};
struct AiReportLoaded {
    AiReportPayload payload;
    AiReportEntity report;
    bool stale = false;  // cached from a payload with another fingerprint
};
struct AiReportNarrativeFailed {
    AiReportPayload payload;
    QString message;
    bool retryable = false;
    AiReportFailureKind kind() const { return aiReportFailureKindOf(message); }
};
struct AiReportIneligible {
    AiReportIneligibleReason reason = AiReportIneligibleReason::notEnoughData;
};

using AiReportUiState =
    std::variant<AiReportIdle, AiReportAdPending, AiReportNarrating, AiReportLoaded, AiReportNarrativeFailed, AiReportIneligible>;

}  // namespace quillet
