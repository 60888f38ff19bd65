#include "gemini_proxy_backend.h"

#include "analytics_and_usage_backend.h"

#include "dev_backend.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quillet::devbackend {

namespace {

constexpr int kDailyLimit = 1000;
constexpr int kMonthlyLimit = 10000;

const QStringList& requestTypes() {
    static const QStringList types{QStringLiteral("payment_vision"), QStringLiteral("payment_parse"),
                                   QStringLiteral("notification_parse"), QStringLiteral("ai_report"),
                                   QStringLiteral("import_recipe")};
    return types;
}

DevReply badRequest(const QString& message) {
    return DevReply::json(400, Json{{"error", message}, {"code", "INVALID_REQUEST"}});
}

QString categoryIn(const QString& text, const Json& categories) {
    if (categories.is_array()) {
        for (const Json& name : categories) {
            const QString category = jsonString(name);
            if (!category.isEmpty() && category != QLatin1String("-") && text.contains(category)) return category;
        }
    }
    return QStringLiteral("기타");
}

}  // namespace

GeminiProxyBackend::GeminiProxyBackend(DevBackend& backend) : QObject(&backend), _backend(backend) {
    setObjectName(QStringLiteral("gemini-proxy"));
}

GeminiProxyBackend& GeminiProxyBackend::of(DevBackend& backend) {
    auto* proxy = backend.findChild<GeminiProxyBackend*>(QStringLiteral("gemini-proxy"), Qt::FindDirectChildrenOnly);
    Q_ASSERT(proxy);
    return *proxy;
}

void GeminiProxyBackend::addModelRule(const QString& needle, const QString& modelText) {
    _modelRules.emplace_back(needle, modelText);
}

void GeminiProxyBackend::queueReply(GeminiProxyReply reply) { _queued.push_back(std::move(reply)); }

void GeminiProxyBackend::queueError(int status, const QString& code, const QString& message, const Json& extra) {
    Json body = Json::object();
    body["error"] = message.isEmpty() ? QStringLiteral("Injected ") + code : message;
    if (!code.isEmpty()) body["code"] = code;
    for (const auto& [key, value] : extra.items()) body[key] = value;
    queueReply({status, std::move(body), false});
}

void GeminiProxyBackend::clear() {
    _modelRules.clear();
    _queued.clear();
    _requests.clear();
    _usageByDevice.clear();
}

Json GeminiProxyBackend::modelEnvelope(const QString& text) {
    return Json{{"candidates", Json::array({Json{{"content", Json{{"parts", Json::array({Json{{"text", text}}})}}}}})}};
}

QString GeminiProxyBackend::modelTextFor(const QString& type, const QString& text, const Json& categories,
                                         qsizetype imageBytes) const {
    for (const auto& [needle, modelText] : _modelRules) {
        if (text.contains(needle)) return modelText;
    }
    const QString today = QDateTime::fromMSecsSinceEpoch(_backend.nowMs()).date().toString(Qt::ISODate);
    if (type == QLatin1String("payment_vision")) {
        const Json payment{{"store", "Dev Mart"}, {"amount", 1000 + (imageBytes % 90) * 100}, {"category", categoryIn(QString(), categories)},
                           {"date", today}};
        return QStringLiteral("Here is the receipt:\n") + QString::fromUtf8(dumpJson(Json::array({payment})));
    }
    if (type == QLatin1String("ai_report")) {
        return QString::fromUtf8(dumpJson(Json{{"summary", QStringLiteral("Report over %1 characters").arg(text.size())},
                                               {"highlights", Json::array()}}));
    }
    if (type == QLatin1String("import_recipe")) {
        return QString::fromUtf8(dumpJson(Json{{"headerRow", 0}, {"columns", Json::object()}}));
    }
    static const QRegularExpression amountPattern(QStringLiteral("\\d[\\d,]*"));
    const QRegularExpressionMatch match = amountPattern.match(text);
    if (!match.hasMatch()) return QStringLiteral("[]");
    QString store = text.left(match.capturedStart()).trimmed();
    if (store.isEmpty()) store = QStringLiteral("Unknown");
    const Json payment{{"store", store},
                       {"amount", match.captured().remove(QLatin1Char(',')).toLongLong()},
                       {"category", categoryIn(text, categories)},
                       {"date", today}};
    return QString::fromUtf8(dumpJson(Json::array({payment})));
}

DevReply GeminiProxyBackend::handle(const FunctionRequest& request) {
    const Json body = parseJson(request.body);
    _requests.push_back(body);
    if (!_queued.empty()) {
        GeminiProxyReply queued = std::move(_queued.front());
        _queued.pop_front();
        if (queued.hold) {
            DevReply held;
            held.hold = true;
            return held;
        }
        return DevReply::json(queued.status, queued.body);
    }

    if (!body.is_object()) return badRequest(QStringLiteral("The body is not a JSON object"));
    const QString type = jsonString(body.value("type", Json()));
    if (!requestTypes().contains(type)) return badRequest(QStringLiteral("Unknown request type"));
    const QString deviceId = jsonString(body.value("deviceId", Json()));
    if (deviceId.isEmpty()) return badRequest(QStringLiteral("deviceId is required"));
    const Json categories = body.value("categories", Json::array());

    if (type == QLatin1String("payment_parse") || type == QLatin1String("notification_parse")) {
        const Json items = body.value("items", Json());
        if (!items.is_array()) return badRequest(QStringLiteral("items must be a list"));
        Json results = Json::array();
        for (const Json& item : items) {
            const QString id = jsonString(item.value("id", Json()));
            const QString text = jsonString(item.value("text", Json()));
            results.push_back(Json{{"id", id}, {"success", true}, {"data", modelEnvelope(modelTextFor(type, text, categories, 0))}});
        }
        int& used = _usageByDevice[deviceId];
        used += int(items.size());
        // The same counter the usage procedures read, as the hosted proxy keeps it.
        recordAiUsage(_backend, request.userId, deviceId, int(items.size()));
        const Json usage{{"processed", items.size()},  {"rate_limited", 0},
                         {"daily_count", used},         {"daily_limit", kDailyLimit},
                         {"daily_remaining", kDailyLimit - used}, {"monthly_count", used},
                         {"monthly_limit", kMonthlyLimit}, {"monthly_remaining", kMonthlyLimit - used}};
        return DevReply::json(200, Json{{"results", results}, {"usage", usage}});
    }

    const QString text = jsonString(body.value("text", Json()));
    const qsizetype imageBytes = QByteArray::fromBase64(QByteArray::fromStdString(body.value("image", std::string()))).size();
    if (type == QLatin1String("payment_vision")) {
        ++_usageByDevice[deviceId];
        recordAiUsage(_backend, request.userId, deviceId, 1);
    }
    return DevReply::json(200, modelEnvelope(modelTextFor(type, text, categories, imageBytes)));
}

void registerGeminiProxy(DevBackend& backend) {
    auto* proxy = new GeminiProxyBackend(backend);
    backend.registerFunction({QStringLiteral("gemini-proxy"), [proxy](const FunctionRequest& request) { return proxy->handle(request); },
                              /*requiresUser=*/true});
}

}  // namespace quillet::devbackend
