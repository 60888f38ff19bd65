/*
 * Converts merged captures to and from the JSON list stored with a queue item, and gives them a
 * debug text and a hash. Writing turns unset texts into null and times into milliseconds since the
 * epoch. Reading is tolerant: a field of the wrong type counts as unset, and an unusable entry is
 * skipped without losing the others.
 */
#include "features/batch/domain/linked_source.h"

#include <QHashFunctions>

namespace quillet {

namespace {

// Null keeps an unset text distinct from an empty one, since optionalText reads null back as unset
// and accepts "" as a string.
Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

std::optional<QString> optionalText(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return jsonString(*found);
}

// Any JSON number is accepted, whole or fractional, and the fraction is dropped. Present-day
// millisecond values are far below 2^53, so the double holds them exactly. A missing or
// non-numeric value gives an invalid QDateTime.
QDateTime momentOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(found->get<double>()));
}

QString sourceTextForm(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }

}  // namespace

Json LinkedSource::toJson() const {
    return Json{{"sourceType", paymentSourceTypeName(sourceType).toStdString()},
                {"imagePath", textOrNull(imagePath)},
                {"ocrText", textOrNull(ocrText)},
                {"appName", textOrNull(appName)},
                {"packageName", nullptr},
                {"capturedAt", capturedAt.toMSecsSinceEpoch()},
                {"addedAt", addedAt.toMSecsSinceEpoch()}};
}

QString LinkedSource::listToJson(const QList<LinkedSource>& sources) {
    Json list = Json::array();
    for (const LinkedSource& source : sources) list.push_back(source.toJson());
    return QString::fromUtf8(dumpJson(list));
}

// The two empty outcomes differ: "[]" gives an empty list, while JSON of another kind gives no
// list at all.
std::optional<QList<LinkedSource>> LinkedSource::listFromJson(const QString& text) {
    const Json list = parseJson(text.toUtf8());
    if (!list.is_array()) return std::nullopt;
    QList<LinkedSource> sources;
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        const std::optional<PaymentSourceType> type = paymentSourceTypeFromName(jsonString(entry.value("sourceType", Json())));
        // The source kind is the one field an entry cannot do without; the others may be missing.
        if (!type) continue;
        LinkedSource source;
        source.sourceType = *type;
        source.imagePath = optionalText(entry, "imagePath");
        source.ocrText = optionalText(entry, "ocrText");
        source.appName = optionalText(entry, "appName");
        source.capturedAt = momentOf(entry, "capturedAt");
        source.addedAt = momentOf(entry, "addedAt");
        sources.append(source);
    }
    return sources;
}

QString LinkedSource::toString() const {
    return QStringLiteral("LinkedSource(sourceType: PaymentSourceType.") + paymentSourceTypeName(sourceType) +
           QStringLiteral(", imagePath: ") + sourceTextForm(imagePath) + QStringLiteral(", ocrText: ") + sourceTextForm(ocrText) +
           QStringLiteral(", appName: ") + sourceTextForm(appName) + QStringLiteral(", packageName: ") + sourceTextForm(packageName) +
           QStringLiteral(", capturedAt: ") + capturedAt.toString(Qt::ISODateWithMs) + QStringLiteral(", addedAt: ") +
           addedAt.toString(Qt::ISODateWithMs) + QLatin1Char(')');
}

// Unset and empty texts hash alike although they compare unequal, which costs at most a collision.
// Times are hashed as instants because QDateTime equality compares instants too, so equal sources
// get equal hashes.
size_t qHash(const LinkedSource& source, size_t seed) {
    return qHashMulti(seed, int(source.sourceType), source.imagePath.value_or(QString()), source.ocrText.value_or(QString()),
                      source.appName.value_or(QString()), source.packageName.value_or(QString()),
                      source.capturedAt.toMSecsSinceEpoch(), source.addedAt.toMSecsSinceEpoch());
}

}  // namespace quillet
