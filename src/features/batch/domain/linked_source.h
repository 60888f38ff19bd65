#pragma once

#include "base/json.h"
#include "features/expense/domain/payment_source_type.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quillet {

// One capture that was merged into a queue item because it showed the same
// payment. Stored in the item's row as a JSON list.
struct LinkedSource {
    PaymentSourceType sourceType = PaymentSourceType::camera;
    std::optional<QString> imagePath;
    std::optional<QString> ocrText;
    std::optional<QString> appName;
    std::optional<QString> packageName;  // never set on this system; always written as null
    QDateTime capturedAt;
    QDateTime addedAt;

    // "sourceType", "imagePath", "ocrText", "appName", "packageName",
    // "capturedAt", "addedAt" in that order; times in ms since the epoch.
    Json toJson() const;
    // The JSON text of a list of those objects; "[]" for none.
    static QString listToJson(const QList<LinkedSource>& sources);
    // Reads what `listToJson` wrote. Entries that are not objects or name no
    // known source kind are left out; text that is not a JSON list gives none.
    static std::optional<QList<LinkedSource>> listFromJson(const QString& text);

    QString toString() const;

    bool operator==(const LinkedSource&) const = default;
};

size_t qHash(const LinkedSource& source, size_t seed = 0);

}  // namespace quillet
