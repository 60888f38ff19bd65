#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillet {

enum class AiReportVerdict { good, caution, over };

QString verdictName(AiReportVerdict verdict);  // "good", "caution", "over"

// One line of the category breakdown; "_etc" is the merged row of the
// smaller categories.
struct AiReportCategoryRow {
    QString categoryId;
    QString name;
    qint64 amount = 0;
    int sharePct = 0;
    std::optional<qint64> prevAmount;
    std::optional<int> deltaPct;
    std::optional<qint64> budget;
    std::optional<qint64> overBy;

    bool isMerged() const { return categoryId == QLatin1String("_etc"); }
    bool operator==(const AiReportCategoryRow&) const = default;
};

// The locally computed input of one AI report. `json` is the document the
// AI service, the narrative's placeholders and the number cards read, as
// compact UTF-8 text with its keys in their fixed order.
struct AiReportPayload {
    QByteArray json;
    AiReportVerdict verdict = AiReportVerdict::good;
    QString fingerprint;  // tells a cached narrative that its numbers changed
    int recordCount = 0;  // 0: not enough data for a report

    // The document's "flags"."dataThin".
    bool dataThin() const;

    bool operator==(const AiReportPayload&) const = default;
};

}  // namespace quillet
