#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace quillet {

// Where the feedback form was opened from, read from the route's query.
// Only known values are kept; everything else counts as missing.
struct FeedbackEntryAttribution {
    QString source = QStringLiteral("unknown");
    std::optional<QString> sourceSurface;
    std::optional<QString> refContentId;
    std::optional<QString> refSlug;
    std::optional<QString> refKind;

    static FeedbackEntryAttribution fromQuery(const QMap<QString, QString>& query);

    bool operator==(const FeedbackEntryAttribution&) const = default;
};

}  // namespace quillet
