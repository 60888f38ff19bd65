/*
 * Answers model requests from fixed rules and scripted replies, so that clients can run without a
 * model. Each request is logged, then either consumes the front of the reply queue or is validated
 * and answered by type. List types get one model envelope per item plus a usage block; the other
 * types get a single envelope. The model text comes from modelTextFor, where added rules win over
 * the built-in answers. The proxy object lives as a named child of the backend, and that is how
 * tests reach the instance that serves the requests.
 */
#include "gemini_proxy_backend.h"

#include "analytics_and_usage_backend.h"

#include "dev_backend.h"
#include "import_recipe_rules.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quillet::devbackend {

namespace {

// Both limits go into the usage block and serve to compute what remains: after 3 processed items
// it reports 997 and 9997.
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

// The list's order decides when a text contains several names: for "Food Cafe 3000" with Cafe
// listed before Food the result is Cafe. Empty names must be skipped because every text contains
// the empty string.
QString categoryIn(const QString& text, const Json& categories) {
    if (categories.is_array()) {
        for (const Json& name : categories) {
            const QString category = jsonString(name);
            if (!category.isEmpty() && category != QLatin1String("-") && text.contains(category)) return category;
        }
    }
    return QStringLiteral("기타");
}

// Whether the payload holds a number or text at the path of object keys.
bool payloadHolds(const Json& payload, std::initializer_list<const char*> keys) {
    // The pointer walks down without copying subtrees. Each step checks for the key first, since
    // operator[] on a const object requires the key to exist.
    const Json* at = &payload;
    for (const char* key : keys) {
        if (!at->is_object() || !at->contains(key)) return false;
        at = &(*at)[key];
    }
    return at->is_number() || at->is_string();
}

// An empty list or a payload that is not an object gives false, so categories[0] is not read out
// of range.
bool firstCategoryHolds(const Json& payload, const char* key) {
    const Json categories = payload.is_object() ? payload.value("categories", Json()) : Json();
    return categories.is_array() && !categories.empty() && categories[0].is_object() &&
           categories[0].contains(key) && (categories[0][key].is_number() || categories[0][key].is_string());
}

// A narrative as the model writes it: templates only, every figure a
// placeholder into the payload, so the application fills in its own numbers.
Json reportNarrative(const QString& payloadText, const QString& locale) {
    // Each sentence is added after a check that its placeholders exist in the payload. A new
    // template therefore needs a matching check, or the application would receive a path it cannot
    // fill. A payload that is not an object falls through to the general sentence and the general
    // tip.
    const Json payload = parseJson(payloadText.toUtf8());
    // Any locale other than exactly "en" or "ja", the empty one included, gets Korean.
    const int lang = locale == QLatin1String("en") ? 2 : locale == QLatin1String("ja") ? 1 : 0;
    auto pick = [lang](const char* ko, const char* ja, const char* en) { return QString::fromUtf8(lang == 2 ? en : lang == 1 ? ja : ko); };

    Json sections = Json::array();
    QString headline;
    // Both figures are required because the body uses both. The other two branches leave the
    // headline empty.
    if (payloadHolds(payload, {"budget", "usagePct"}) && payloadHolds(payload, {"budget", "spent"})) {
        headline = pick("예산의 {{budget.usagePct}}를 썼어요", "予算の{{budget.usagePct}}を使いました",
                        "{{budget.usagePct}} of the budget used");
        sections.push_back(Json{{"id", "main"},
                                {"body", pick("이번 주기에 {{budget.spent}}를 써서 예산의 {{budget.usagePct}}를 사용했어요.",
                                              "今期は{{budget.spent}}を使い、予算の{{budget.usagePct}}に達しました。",
                                              "You spent {{budget.spent}} this cycle, {{budget.usagePct}} of your budget.")}});
    } else if (payloadHolds(payload, {"ledger", "spent"})) {
        sections.push_back(Json{{"id", "main"},
                                {"body", pick("이번 주기 지출은 {{ledger.spent}}예요.", "今期の支出は{{ledger.spent}}です。",
                                              "You spent {{ledger.spent}} this cycle.")}});
    } else {
        sections.push_back(Json{{"id", "main"},
                                {"body", pick("이번 주기 지출을 정리했어요.", "今期の支出をまとめました。",
                                              "Here is this cycle's spending.")}});
    }
    if (firstCategoryHolds(payload, "name") && firstCategoryHolds(payload, "sharePct"))
        sections.push_back(Json{{"id", "notable"},
                                {"body", pick("{{categories[0].name}} 지출이 {{categories[0].sharePct}}로 가장 많아요.",
                                              "最も多いのは{{categories[0].name}}で、{{categories[0].sharePct}}です。",
                                              "{{categories[0].name}} takes the largest share, {{categories[0].sharePct}}.")}});
    if (payloadHolds(payload, {"period", "remainingDays"}))
        sections.push_back(Json{{"id", "action"},
                                {"body", pick("남은 {{period.remainingDays}} 동안 하루 지출을 점검해 보세요.",
                                              "残り{{period.remainingDays}}、毎日の支出を見直しましょう。",
                                              "Check your daily spending for the {{period.remainingDays}} left.")}});
    Json tips = Json::array();
    if (payloadHolds(payload, {"budget", "dailyAllowanceLeft"}))
        tips.push_back(pick("하루 {{budget.dailyAllowanceLeft}} 안에서 써 보세요.", "一日{{budget.dailyAllowanceLeft}}以内を目安にしましょう。",
                            "Try to stay within {{budget.dailyAllowanceLeft}} a day."));
    // Added without a condition, so the tips list has at least one entry.
    tips.push_back(pick("작은 지출도 빠짐없이 기록해 보세요.", "小さな支出も記録しましょう。", "Log the small purchases too."));
    return Json{{"headline", headline}, {"sections", sections}, {"tips", tips}};
}

}  // namespace

GeminiProxyBackend::GeminiProxyBackend(DevBackend& backend) : QObject(&backend), _backend(backend) {
    setObjectName(QStringLiteral("gemini-proxy"));
}

// Works after registerGeminiProxy has run for this backend. The name looked up must equal the one
// set in the constructor, and the proxy must stay a direct child.
GeminiProxyBackend& GeminiProxyBackend::of(DevBackend& backend) {
    auto* proxy = backend.findChild<GeminiProxyBackend*>(QStringLiteral("gemini-proxy"), Qt::FindDirectChildrenOnly);
    Q_ASSERT(proxy);
    return *proxy;
}

// Rules are tried in the order added and the first hit wins, so add the narrower needle first. An
// empty needle matches every text.
void GeminiProxyBackend::addModelRule(const QString& needle, const QString& modelText) {
    _modelRules.emplace_back(needle, modelText);
}

void GeminiProxyBackend::queueReply(GeminiProxyReply reply) { _queued.push_back(std::move(reply)); }

// The members of extra are written last, so one named "error" or "code" replaces the value set
// before it.
void GeminiProxyBackend::queueError(int status, const QString& code, const QString& message, const Json& extra) {
    Json body = Json::object();
    body["error"] = message.isEmpty() ? QStringLiteral("Injected ") + code : message;
    if (!code.isEmpty()) body["code"] = code;
    for (const auto& [key, value] : extra.items()) body[key] = value;
    queueReply({status, std::move(body), false});
}

// Drops the request log and the device counts along with the rules. What recordAiUsage was told
// earlier is not undone here.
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
                                         qsizetype imageBytes, const QString& locale) const {
    // Runs ahead of the type checks, so a rule can also replace the answer for a report, a recipe
    // or an image sent with text.
    for (const auto& [needle, modelText] : _modelRules) {
        if (text.contains(needle)) return modelText;
    }
    const QString today = QDateTime::fromMSecsSinceEpoch(_backend.nowMs()).date().toString(Qt::ISODate);
    if (type == QLatin1String("payment_vision")) {
        // The size modulo 90 keeps the amount between 1000 and 9900 in steps of 100: 250 bytes
        // give 250 % 90 = 70, hence 8000. The empty text contains no category name, so the
        // category is the fallback.
        const Json payment{{"store", "Dev Mart"}, {"amount", 1000 + (imageBytes % 90) * 100}, {"category", categoryIn(QString(), categories)},
                           {"date", today}};
        // The sentence before the array means a client must find the JSON inside the text instead
        // of parsing the whole answer.
        return QStringLiteral("Here is the receipt:\n") + QString::fromUtf8(dumpJson(Json::array({payment})));
    }
    if (type == QLatin1String("ai_report")) {
        return QString::fromUtf8(dumpJson(reportNarrative(text, locale)));
    }
    if (type == QLatin1String("import_recipe")) {
        return QString::fromUtf8(dumpJson(importRecipeFromSample(text, categories)));
    }
    // "Cafe 4,500" gives store "Cafe" and amount 4500. The first digits count wherever they stand:
    // "2nd Cafe 3,000" gives amount 2 and, with nothing before it, the store "Unknown".
    static const QRegularExpression amountPattern(QStringLiteral("\\d[\\d,]*"));
    const QRegularExpressionMatch match = amountPattern.match(text);
    // No digits means no payment: the answer is an empty list, not an error.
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
    // Logged before any check, so requests() also holds bodies that are refused below.
    _requests.push_back(body);
    // A queued reply is used up by whatever request comes next, even a malformed one, and that
    // request adds nothing to the usage counts.
    if (!_queued.empty()) {
        GeminiProxyReply queued = std::move(_queued.front());
        _queued.pop_front();
        // For a held entry its status and body are ignored.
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
        // The lookup creates a zero count on a device's first request. Usage grows by items, not
        // by requests: a batch of 3 adds 3. The same running count is reported as daily and
        // monthly.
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
    // The size is that of the decoded bytes, not of the base64 text. Without an image it is 0,
    // which gives the amount 1000.
    const qsizetype imageBytes = QByteArray::fromBase64(QByteArray::fromStdString(body.value("image", std::string()))).size();
    // Reports and recipes reach this point too but are not counted as usage.
    if (type == QLatin1String("payment_vision")) {
        ++_usageByDevice[deviceId];
        recordAiUsage(_backend, request.userId, deviceId, 1);
    }
    const QString locale = jsonString(body.value("locale", Json()));
    return DevReply::json(200, modelEnvelope(modelTextFor(type, text, categories, imageBytes, locale)));
}

// The backend owns the proxy as its QObject parent, so the raw pointer in the lambda needs no
// separate cleanup.
void registerGeminiProxy(DevBackend& backend) {
    auto* proxy = new GeminiProxyBackend(backend);
    backend.registerFunction({QStringLiteral("gemini-proxy"), [proxy](const FunctionRequest& request) { return proxy->handle(request); },
                              /*requiresUser=*/true});
}

}  // namespace quillet::devbackend
