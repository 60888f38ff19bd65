/*
 * Gives a verdict its text form and reads one flag back out of the finished payload document.
 */
#include "features/ai_report/domain/ai_report_payload.h"

#include "base/json.h"

namespace quillet {

QString verdictName(AiReportVerdict verdict) {
    switch (verdict) {
    case AiReportVerdict::good:
        return QStringLiteral("good");
    case AiReportVerdict::caution:
        return QStringLiteral("caution");
    case AiReportVerdict::over:
        break;
    }
    return QStringLiteral("over");
}

// Parses the stored text anew on each call. A missing "flags" object, or a flag that is missing or
// not boolean, counts as false.
bool AiReportPayload::dataThin() const {
    const Json document = parseJson(json);
    if (!document.is_object()) return false;
    const auto flags = document.find("flags");
    if (flags == document.end() || !flags->is_object()) return false;
    const auto thin = flags->find("dataThin");
    return thin != flags->end() && thin->is_boolean() && thin->get<bool>();
}

}  // namespace quillet
