#pragma once

#include "base/json_fwd.h"
#include "base/result.h"
#include "features/ai_report/domain/ai_report_entity.h"
#include "features/ai_report/domain/ai_report_text_result.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillet {

class CurrencyFormatter;

// The AI writes templates whose numbers, dates and names are {{path}}
// placeholders into the payload; these routines check and fill them so a
// report never shows a figure the payload does not hold. Pure apart from
// the rejection callback.
using AiReportRejected = std::function<void(AiReportRejectReason reason, const QString& detail)>;

// Validates the reply object; fails with a message beginning
// "ai_report_empty_narrative" when the headline is too long or no section
// survives. `locale` is "ko", "ja" or "en".
Result<AiReportEntity> parseAiReport(const QString& fingerprint, const CurrencyFormatter& formatter, const QString& locale,
                                     const AiReportRejected& onRejected, const nlohmann::ordered_json& payload,
                                     const nlohmann::ordered_json& reply);

// One template filled from the payload.
AiReportTextResult renderAiReportText(const CurrencyFormatter& formatter, const QString& locale,
                                      const nlohmann::ordered_json& payload, const QString& text);

// A non-empty text value rendered, or none; a refusal goes to the callback.
std::optional<QString> renderOrNull(const nlohmann::ordered_json& value, const CurrencyFormatter& formatter,
                                    const QString& locale, const nlohmann::ordered_json& payload,
                                    const AiReportRejected& onRejected);

// ---- the rules inside rendering, open for tests ----

// The unit forms of one language.
struct AiReportUnits {
    QString (*days)(qint64 n);
    QString (*date)(int month, int day);
    QString (*multiple)(const QString& x);
    QString (*count)(qint64 n);
    QString (*week)(qint64 n);
};

// The value at `path`, or nullptr when nothing (or null) is there.
const nlohmann::ordered_json* _resolvePath(const nlohmann::ordered_json& root, const QString& path);
// Whether the path's parent is an object holding its leaf key, null or not.
bool _pathExists(const nlohmann::ordered_json& root, const QString& path);
QString _formatValue(const QString& path, const nlohmann::ordered_json& value, const CurrencyFormatter& formatter,
                     const QString& locale);
const AiReportUnits& _unitsFor(const QString& locale);
// The position after a unit of `formatted` that the template repeats at `position`.
std::optional<qsizetype> _duplicatedUnitAfter(const QString& formatted, const QString& text, qsizetype position);
// 0 without a final consonant, 8 for ㄹ (the digits 1, 7 and 8 read as ㄹ too).
int _finalConsonant(const QString& value);

}  // namespace quillet
