#include "features/batch/domain/linked_source.h"

#include <QHashFunctions>

namespace quillet {

namespace {

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

QString textForm(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }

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

QList<LinkedSource> LinkedSource::listFromJson(const QString& text) {
    QList<LinkedSource> sources;
    Json list;
    try {
        list = parseJson(text.toUtf8());
    } catch (...) {
        return sources;
    }
    if (!list.is_array()) return sources;
    const auto optionalText = [](const Json& object, const char* key) -> std::optional<QString> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string()) return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    const auto moment = [](const Json& object, const char* key) {
        const auto found = object.find(key);
        return found != object.end() && found->is_number_integer() ? QDateTime::fromMSecsSinceEpoch(found->get<qint64>()) : QDateTime();
    };
    for (const Json& entry : list) {
        if (!entry.is_object()) continue;
        LinkedSource source;
        source.sourceType = paymentSourceTypeFromName(optionalText(entry, "sourceType").value_or(QString())).value_or(PaymentSourceType::camera);
        source.imagePath = optionalText(entry, "imagePath");
        source.ocrText = optionalText(entry, "ocrText");
        source.appName = optionalText(entry, "appName");
        source.capturedAt = moment(entry, "capturedAt");
        source.addedAt = moment(entry, "addedAt");
        sources << source;
    }
    return sources;
}

QString LinkedSource::toString() const {
    return QStringLiteral("LinkedSource(sourceType: PaymentSourceType.") + paymentSourceTypeName(sourceType) +
           QStringLiteral(", imagePath: ") + textForm(imagePath) + QStringLiteral(", ocrText: ") + textForm(ocrText) +
           QStringLiteral(", appName: ") + textForm(appName) + QStringLiteral(", packageName: ") + textForm(packageName) +
           QStringLiteral(", capturedAt: ") + capturedAt.toString(Qt::ISODateWithMs) + QStringLiteral(", addedAt: ") +
           addedAt.toString(Qt::ISODateWithMs) + QLatin1Char(')');
}

size_t qHash(const LinkedSource& source, size_t seed) {
    return qHashMulti(seed, int(source.sourceType), source.imagePath.value_or(QString()), source.ocrText.value_or(QString()),
                      source.appName.value_or(QString()), source.packageName.value_or(QString()),
                      source.capturedAt.toMSecsSinceEpoch(), source.addedAt.toMSecsSinceEpoch());
}

}  // namespace quillet
