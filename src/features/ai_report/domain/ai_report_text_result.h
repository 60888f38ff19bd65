#pragma once

#include <QString>

#include <optional>

namespace quillet {

enum class AiReportRejectReason { nullValue, rawDigit, unknownPath };

QString rejectReasonName(AiReportRejectReason reason);  // "nullValue", "rawDigit", "unknownPath"

// The outcome of rendering one template: the text, or why it was refused
// with the offending digit, path or brace.
struct AiReportTextResult {
    std::optional<QString> text;
    AiReportRejectReason reason = AiReportRejectReason::unknownPath;
    QString detail;

    bool accepted() const { return text.has_value(); }
    static AiReportTextResult ofText(QString rendered) { return {std::move(rendered), {}, {}}; }
    static AiReportTextResult rejected(AiReportRejectReason why, QString what) { return {std::nullopt, why, std::move(what)}; }
};

}  // namespace quillet
