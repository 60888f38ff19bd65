/*
 * Sends receipt pictures, text batches, report payloads and recipe samples to one backend function
 * and turns the replies into typed results. The public request methods forward to free coroutines
 * that share an immutable Context. Each request builds a JSON body, goes through
 * invokeWithRetry(), and has error answers mapped by throwMappedError() before a reply is read. An
 * unmapped error ends differently by path: the image call gives an empty list or throws, a batch
 * gives one failed item per text, and a single request gives none, which the report turns into a
 * Failure.
 */
#include "services/gemini_service.h"

#include "base/error.h"
#include "base/log.h"
#include "models/category.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/edge_functions.h"
#include "platform/clock/clock.h"
#include "services/ai_payment_method_names.h"
#include "services/ai_service_ports.h"
#include "services/category_service.h"
#include "services/gemini_exceptions.h"
#include "services/gemini_image_request.h"
#include "services/gemini_reply_text.h"

#include <QDebug>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

namespace quillet {

// What a running call needs, kept apart from the service. The coroutines hold it by shared
// pointer, so it stays valid across their suspensions even when the GeminiService is destroyed
// meanwhile.
struct GeminiService::Context {
    QString locale;
    GeminiServicePorts ports;
};

namespace {

using Context = GeminiService::Context;
using ContextPtr = std::shared_ptr<const Context>;

const QString kFunctionName = QStringLiteral("gemini-proxy");

// Travels only from the batch call to the batch operations, which turn it
// into a failed item per text.
class GeminiTransportException : public Error {
public:
    GeminiTransportException() : Error(QStringLiteral("_GeminiTransportException")) {}
};

void logLine(const QString& message) { log::info(u"GeminiService", message); }

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// A body that is not an object, such as the plain text detailsOf() may return, gives an empty
// code. That matches none of the known codes and leaves the decision to the status.
QString codeOf(const Json& errorBody) {
    if (!errorBody.is_object()) return {};
    return jsonString(errorBody.value("code", Json()));
}

// A plain text goes to the log as it is; dumping it would add quotes and escapes.
QString bodyText(const Json& body) {
    return body.is_string() ? jsonString(body) : QString::fromUtf8(dumpJson(body));
}

// Analytics and the usage counter never hold up or break an AI call.
template <typename F>
void report(const ContextPtr& context, F&& send) {
    // `send` has finished when report() returns, which is why the callers' lambdas may capture
    // locals by reference.
    try {
        if (context->ports.analytics) send(*context->ports.analytics);
    } catch (...) {
    }
}

// By the time this runs the reply is already in hand, so an exception let through here would cost
// the caller a good result.
void countUsage(const ContextPtr& context, int count) {
    try {
        if (context->ports.usageCounter) context->ports.usageCounter->incrementLocalUsage(count);
    } catch (...) {
    }
}

// Only a rate limit error that carries its counts is reported. It is filed as daily when
// isDailyExceeded is set, otherwise as monthly.
void logRateLimitIfNeeded(const ContextPtr& context, const GeminiApiException& exception) {
    const ApiError& error = exception.error();
    if (error.code != ApiErrorCode::rateLimitExceeded || !error.rateLimit) return;
    const RateLimitExceededInfo& info = *error.rateLimit;
    report(context, [&](AiAnalytics& analytics) {
        analytics.logAiRateLimitHit(info.isDailyExceeded ? QStringLiteral("daily") : QStringLiteral("monthly"),
                                    info.dailyCount, info.dailyLimit, info.monthlyCount, info.monthlyLimit);
    });
}

// The rows of the error table that raise: the proxy's own codes, then any
// 5xx. Returns for everything else ("no reply").
void throwMappedError(int status, const Json& errorBody) {
    // The code is looked at before the status: a 503 with MAINTENANCE raises GeminiApiException, a
    // 503 with an unknown code raises GeminiServerBusyException. A 404 with an unknown code
    // returns, and the caller decides what that means.
    const QString code = codeOf(errorBody);
    if (code == QLatin1String("MAINTENANCE") || code == QLatin1String("RATE_LIMIT_EXCEEDED")) {
        throw GeminiApiException(ApiError::fromResponse(errorBody));
    }
    if (code == QLatin1String("AI_SERVER_BUSY")) throw GeminiServerBusyException();
    if (status >= 500 && status <= 599) throw GeminiServerBusyException();
}

// An error body that is not JSON, such as an HTML page, is wrapped as a JSON string, so it can
// still be logged and codeOf() finds no code in it.
Json detailsOf(const FunctionError& error) {
    const Json details = parseJson(error.body());
    return details.is_discarded() ? Json(QString::fromUtf8(error.body())) : details;
}

// Tries a busy proxy again: a 503 without one of the two final codes on
// attempt 1 or 2 waits 1 or 2 seconds and goes again. Everything else
// reaches the caller unchanged.
QCoro::Task<FunctionResponse> invokeWithRetry(ContextPtr context, QByteArray jsonBody,
                                              int timeoutMs = GeminiService::kSingleTimeoutMs) {
    // The loop has no end condition because the handler holds the limit: the last allowed attempt
    // rethrows instead of waiting.
    for (int attempt = 1;; ++attempt) {
        // The handler only notes the wait and the code after it does the waiting, because C++ does
        // not allow co_await inside a catch block.
        qint64 waitMs = 0;
        try {
            // Each attempt gets the full timeoutMs, so retries and the waits between them come on
            // top of it.
            FunctionResponse reply =
                co_await context->ports.backend->functions().invokeWithJsonText(kFunctionName, jsonBody, {}, timeoutMs);
            if (attempt > 1) {
                logLine(QStringLiteral("503 retry succeeded on attempt %1").arg(attempt));
                report(context, [&](AiAnalytics& analytics) { analytics.logEdgeFunction503Retry(attempt, true); });
            }
            co_return reply;
        } catch (const FunctionError& error) {
            const QString code = codeOf(detailsOf(error));
            const bool final = code == QLatin1String("MAINTENANCE") || code == QLatin1String("AI_SERVER_BUSY");
            // The bare throw keeps the original FunctionError, whose status and body the callers
            // still need for throwMappedError().
            if (error.status() != 503 || final || attempt >= GeminiService::kMaxAttempts) throw;
            logLine(QStringLiteral("503 runtime error, retry %1/%2").arg(attempt).arg(GeminiService::kMaxAttempts - 1));
            // One event goes out per failed attempt that will be retried: a call that succeeds on
            // attempt 3 reports 1 and 2 as false, then 3 as true.
            report(context, [&](AiAnalytics& analytics) { analytics.logEdgeFunction503Retry(attempt, false); });
            waitMs = attempt * 1000;
        }
        co_await delay(waitMs);
    }
}

// The port wins when it is set, and its names are used as given; only without it are the
// categories fetched from the category service.
QCoro::Task<QStringList> categoryNamesOf(ContextPtr context) {
    if (context->ports.categoryNames) co_return co_await context->ports.categoryNames();
    const QList<Category> categories = co_await CategoryService::instance().getCategories();
    co_return GeminiService::buildPersonalAiCategoryNames(categories);
}

// Without the port the list is empty, so the request leaves out `paymentMethods` and the answers
// are resolved against no methods.
QCoro::Task<QList<PaymentMethodEntity>> paymentMethodsOf(ContextPtr context) {
    if (context->ports.activePaymentMethods) co_return co_await context->ports.activePaymentMethods();
    co_return QList<PaymentMethodEntity>();
}

Json stringList(const QStringList& texts) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(text);
    return list;
}

// The keys shared by every request, after the type's own ones.
void appendCommonKeys(Json& body, const QStringList& categories, const QStringList& paymentMethods, bool withMethods,
                      const QString& deviceId, const QString& locale) {
    body["categories"] = stringList(categories);
    // An empty method list is left out, not sent as []. Single requests pass withMethods as false
    // and so never carry the key.
    if (withMethods && !paymentMethods.isEmpty()) body["paymentMethods"] = stringList(paymentMethods);
    body["deviceId"] = deviceId;
    body["timezoneOffset"] = GeminiService::timezoneOffsetHours();
    body["locale"] = locale;
}

QList<ParsedPaymentData> paymentsOf(const QString& modelText, const QStringList& categories,
                                    const QList<PaymentMethodEntity>& methods) {
    QList<ParsedPaymentData> payments;
    for (const Json& object : GeminiReplyText::extractPaymentObjects(modelText)) {
        ParsedPaymentData payment = ParsedPaymentData::fromJson(object, categories).withResolvedPaymentMethod(methods);
        // extractPaymentObjects() has tested the raw amount already; this tests the one fromJson()
        // made of it, which is the one callers see.
        if (payment.amount > 0) payments.append(std::move(payment));
    }
    return payments;
}

// Null and an empty string count as no answer. An empty object does not: it goes on to
// extractText(), which finds no candidates in it.
bool isEmptyBody(const Json& body) { return body.is_null() || (body.is_string() && body.get<std::string>().empty()); }

// ---- the image ---------------------------------------------------------------

QCoro::Task<QList<ParsedPaymentData>> parseImage(ContextPtr context, QString imagePath) {
    // The categories and methods are fetched once and used twice, in the request and in
    // paymentsOf(), so the answer is read against the same lists the model was given.
    const QStringList categories = co_await categoryNamesOf(context);
    const QList<PaymentMethodEntity> methods = co_await paymentMethodsOf(context);
    const QStringList methodNames = buildAiPaymentMethodNames(methods);

    // A missing file gives an empty list and sends nothing. A file that exists but cannot be
    // opened makes buildOnWorker() throw Error instead, and that reaches the caller because it
    // happens before the try.
    if (!QFileInfo::exists(imagePath)) co_return QList<ParsedPaymentData>();
    const QString mimeType = GeminiService::imageMimeType(QFileInfo(imagePath).fileName());
    const QString deviceId = co_await context->ports.deviceId();
    Json body = Json::object();
    body["type"] = "payment_vision";
    body["text"] = "";
    body["image"] = "";  // written in by the worker
    body["mimeType"] = mimeType;
    appendCommonKeys(body, categories, methodNames, true, deviceId, context->locale);

    // build() searches this text for the empty image value, so the key must stay in the body with
    // an empty string, or the request fails before it is sent.
    const QByteArray bodyWithoutImage = dumpJson(body);
    const GeminiImageRequest::Body request = co_await GeminiImageRequest::buildOnWorker(imagePath, bodyWithoutImage);
    logLine(QStringLiteral("Payment Vision: %1 bytes, %2").arg(request.imageBytes).arg(mimeType));

    FunctionResponse reply;
    try {
        reply = co_await invokeWithRetry(context, request.json, GeminiService::kImageTimeoutMs);
    } catch (const FunctionError& error) {
        logLine(QStringLiteral("Payment Vision exception: ") + errorText(error));
        // When the error maps, this call leaves with the mapped exception. The throw after it is
        // reached only by the rest, such as a 400 with an unknown code, and passes the
        // FunctionError on.
        throwMappedError(error.status(), detailsOf(error));
        throw;
    } catch (const TimeoutError& error) {
        logLine(QStringLiteral("Payment Vision timeout: ") + errorText(error));
        throw GeminiServerBusyException();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("Payment Vision exception: ") + errorText(error));
        throw;
    }
    // Another status can also arrive as an ordinary reply. A 204, for example, maps to nothing and
    // gives an empty list, without being counted as usage.
    if (reply.status != 200) {
        logLine(QStringLiteral("Payment Vision error: %1").arg(reply.status));
        throwMappedError(reply.status, reply.data);
        co_return QList<ParsedPaymentData>();
    }

    // Counting comes before the body is looked at, so an answer that holds no payment still counts
    // as one use.
    countUsage(context, 1);
    report(context, [](AiAnalytics& analytics) { analytics.logAiApiCall(QStringLiteral("payment_vision"), false, 1); });
    if (isEmptyBody(reply.data)) co_return QList<ParsedPaymentData>();
    if (!reply.data.is_object()) throw Error(QStringLiteral("The AI proxy answered no JSON object"));
    const std::optional<QString> text = GeminiReplyText::extractText(reply.data);
    if (!text) co_return QList<ParsedPaymentData>();
    co_return paymentsOf(*text, categories, methods);
}

// ---- batches -------------------------------------------------------------------

// The reply object, or none when the proxy answered without an error that
// maps. Raises GeminiTransportException when no usable answer came.
QCoro::Task<std::optional<Json>> callBatch(ContextPtr context, GeminiRequestType type, QList<BatchRequestItem> items,
                                           QStringList categories, QStringList methodNames) {
    const QString deviceId = co_await context->ports.deviceId();
    Json body = Json::object();
    body["type"] = wireValue(type);
    Json list = Json::array();
    for (const BatchRequestItem& item : items) list.push_back(item.toJson());
    body["items"] = std::move(list);
    appendCommonKeys(body, categories, methodNames, true, deviceId, context->locale);

    FunctionResponse reply;
    // Set when an error answer did not map, such as a 400 with an unknown code; parseBatch() then
    // marks the texts as "API call failed".
    bool noReply = false;
    try {
        // Writing the body stands inside the try, so a failure here ends as a transport error just
        // like a failed send.
        const QByteArray jsonBody = dumpJson(body);
        reply = co_await invokeWithRetry(context, jsonBody, GeminiService::kBatchTimeoutMs);
    } catch (const FunctionError& error) {
        const Json details = detailsOf(error);
        logLine(QStringLiteral("Batch FunctionException: status=%1, details=%2").arg(error.status()).arg(bodyText(details)));
        // Exceptions raised inside a handler are not caught by the handlers next to it, so the
        // mapped ones leave callBatch() unchanged and do not become transport errors.
        throwMappedError(error.status(), details);
        noReply = true;
    } catch (const TimeoutError& error) {
        logLine(QStringLiteral("Batch Edge Function timeout: ") + errorText(error));
        throw GeminiServerBusyException();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("Batch Edge Function exception: ") + errorText(error));
        throw GeminiTransportException();
    }
    if (noReply) co_return std::nullopt;
    if (reply.status != 200) {
        logLine(QStringLiteral("Batch Edge Function error: %1").arg(reply.status));
        logLine(QStringLiteral("Response: ") + bodyText(reply.data));
        throwMappedError(reply.status, reply.data);
        co_return std::nullopt;
    }
    if (!reply.data.is_object()) {
        logLine(QStringLiteral("Batch Edge Function exception: the reply is not a JSON object"));
        // A 200 whose body is no object is treated like a failed send: parseBatch() answers it
        // with TRANSPORT_ERROR items and does not throw.
        throw GeminiTransportException();
    }
    co_return reply.data;
}

// The fallback covers a missing or null counter only. The type test is strict: 3 is accepted,
// while 3.0 and "3" throw.
int usageCounter(const Json& usage, const char* key, int fallback) {
    const auto found = usage.find(key);
    if (found == usage.end() || found->is_null()) return fallback;
    if (!found->is_number_integer()) throw Error(QStringLiteral("type error: usage \"%1\" is not an integer").arg(QLatin1String(key)));
    return found->get<int>();
}

// Returns a reference into `object`, or to a shared null value when the member is absent or null.
// `object` must therefore outlive the result, and callers test for absence with is_null().
const Json& memberOfType(const Json& object, const char* key, bool wantArray) {
    static const Json none;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return none;
    if (wantArray ? !found->is_array() : !found->is_object())
        throw Error(QStringLiteral("type error: \"%1\" has the wrong type").arg(QLatin1String(key)));
    return *found;
}

BatchResultItem<QList<ParsedPaymentData>> resultItemOf(const Json& element, const QStringList& categories,
                                                       const QList<PaymentMethodEntity>& methods) {
    // A malformed element throws and so fails the whole batch, whereas a well-formed one that
    // reports an error becomes a failed item beside the others.
    if (!element.is_object()) throw Error(QStringLiteral("type error: a result is not an object"));
    const auto id = element.find("id");
    if (id == element.end() || !id->is_string()) throw Error(QStringLiteral("type error: a result has no text \"id\""));
    BatchResultItem<QList<ParsedPaymentData>> item;
    item.id = jsonString(*id);
    // A missing or null "success" counts as false, so such an element takes the error branch even
    // when it carries data.
    bool success = false;
    if (const auto flag = element.find("success"); flag != element.end() && !flag->is_null()) {
        if (!flag->is_boolean()) throw Error(QStringLiteral("type error: \"success\" is not a boolean"));
        success = flag->get<bool>();
    }
    const Json& data = memberOfType(element, "data", /*wantArray=*/false);
    // Both conditions are needed: success without data falls through to the error branch and ends
    // as "Unknown error" unless the element has its own text.
    if (success && !data.is_null()) {
        const std::optional<QString> text = GeminiReplyText::extractText(data);
        if (!text) {
            item.error = QStringLiteral("Parse error");
            return item;
        }
        // Success means that the model answered. The list may still be empty, when its text holds
        // no payment or does not decode.
        item.success = true;
        item.data = paymentsOf(*text, categories, methods);
        return item;
    }
    const auto error = element.find("error");
    if (error != element.end() && !error->is_null() && !error->is_string())
        throw Error(QStringLiteral("type error: \"error\" is not a text"));
    // The proxy's own error text is passed on because parseBatch() compares it with RATE_LIMITED
    // when it counts failures.
    item.error = error != element.end() && error->is_string() ? jsonString(*error) : QStringLiteral("Unknown error");
    return item;
}

QStringList idsOf(const QList<BatchRequestItem>& items) {
    QStringList ids;
    for (const BatchRequestItem& item : items) ids.append(item.id);
    return ids;
}

QCoro::Task<BatchResponse> parseBatch(ContextPtr context, GeminiRequestType type, QList<BatchRequestItem> items) {
    const QString word = type == GeminiRequestType::notificationParse ? QStringLiteral("Notification") : QStringLiteral("Payment");
    const QString requestType = wireValue(type);
    bool transportFailed = false;
    try {
        const QStringList categories = co_await categoryNamesOf(context);
        const QList<PaymentMethodEntity> methods = co_await paymentMethodsOf(context);
        const std::optional<Json> reply =
            co_await callBatch(context, type, items, categories, buildAiPaymentMethodNames(methods));
        if (!reply) co_return BatchResponse::allFailed(idsOf(items), QStringLiteral("API call failed"));

        // Both references may point into `reply`, so it has to stay alive and unchanged while the
        // results are read.
        const Json& results = memberOfType(*reply, "results", /*wantArray=*/true);
        const Json& usageMember = memberOfType(*reply, "usage", /*wantArray=*/false);
        // A reply without usage counts as an empty object, so the counters take their fallbacks: a
        // daily limit of 2, a monthly limit of 30 and 0 for the rest.
        const Json usage = usageMember.is_null() ? Json::object() : usageMember;

        BatchResponse response;
        if (results.is_array()) {
            for (const Json& element : results) response.items.append(resultItemOf(element, categories, methods));
        }
        response.processed = usageCounter(usage, "processed", 0);
        response.rateLimited = usageCounter(usage, "rate_limited", 0);
        response.dailyCount = usageCounter(usage, "daily_count", 0);
        response.dailyLimit = usageCounter(usage, "daily_limit", 2);
        response.dailyRemaining = usageCounter(usage, "daily_remaining", 0);
        response.monthlyCount = usageCounter(usage, "monthly_count", 0);
        response.monthlyLimit = usageCounter(usage, "monthly_limit", 30);
        response.monthlyRemaining = usageCounter(usage, "monthly_remaining", 0);
        // Adds what the proxy says it processed, not what was sent: 5 texts with 2 processed add
        // 2.
        if (response.processed > 0) countUsage(context, response.processed);

        int successCount = 0;
        int failCount = 0;
        for (const auto& item : response.items) {
            // Items refused by the limit count as neither. With 2 good items, 2 RATE_LIMITED and 1
            // "Parse error", successCount is 2 and failCount is 1.
            if (item.success) ++successCount;
            else if (item.error != QStringLiteral("RATE_LIMITED")) ++failCount;
        }
        const int itemCount = int(items.size());
        report(context, [&](AiAnalytics& analytics) {
            analytics.logAiApiCall(requestType, true, itemCount);
            analytics.logAiParseResult(requestType, response.processed, response.rateLimited, successCount, failCount);
        });
        co_return response;
    } catch (const GeminiTransportException&) {
        // This handler must stay above the one for std::exception, which would otherwise take the
        // transport error and rethrow it to the caller.
        qInfo().noquote() << QStringLiteral("Gemini %1 Batch transport error").arg(word);
        transportFailed = true;
    } catch (const GeminiApiException& error) {
        qInfo().noquote() << QStringLiteral("Gemini %1 Batch API Exception: ").arg(word) + errorText(error);
        logRateLimitIfNeeded(context, error);
        throw;
    } catch (const std::exception& error) {
        qInfo().noquote() << QStringLiteral("Gemini %1 Batch API Exception: ").arg(word) + errorText(error);
        throw;
    }
    // Only the transport handler falls through to here; the other paths have returned or rethrown.
    // The given ids go along, so each text still gets its own failed item.
    Q_ASSERT(transportFailed);
    co_return BatchResponse::allFailed(idsOf(items), QStringLiteral("TRANSPORT_ERROR"));
}

// ---- single requests -------------------------------------------------------------

QCoro::Task<std::optional<Json>> callSingle(ContextPtr context, GeminiRequestType type, QString text, QStringList categories) {
    const QString deviceId = co_await context->ports.deviceId();
    Json body = Json::object();
    body["type"] = wireValue(type);
    body["text"] = text;
    appendCommonKeys(body, categories, {}, false, deviceId, context->locale);

    FunctionResponse reply;
    bool noReply = false;
    try {
        const QByteArray jsonBody = dumpJson(body);
        reply = co_await invokeWithRetry(context, jsonBody, GeminiService::kSingleTimeoutMs);
    } catch (const FunctionError& error) {
        const Json details = detailsOf(error);
        logLine(QStringLiteral("FunctionException: status=%1, details=%2").arg(error.status()).arg(bodyText(details)));
        // The inner try only lets the rate limit be reported on the way out; the same exception
        // then goes on. For batches parseBatch() does this, so callBatch() has no such step.
        try {
            throwMappedError(error.status(), details);
        } catch (const GeminiApiException& mapped) {
            logRateLimitIfNeeded(context, mapped);
            throw;
        }
        noReply = true;
    } catch (const TimeoutError& error) {
        logLine(QStringLiteral("Edge Function timeout: ") + errorText(error));
        throw GeminiServerBusyException();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("Edge Function exception: ") + errorText(error));
        // Where callBatch() raises a transport error, a failed send here ends as none, the same as
        // an unmapped error status.
        noReply = true;
    }
    if (noReply) co_return std::nullopt;
    if (reply.status != 200) {
        logLine(QStringLiteral("Edge Function error: %1").arg(reply.status));
        logLine(QStringLiteral("Response: ") + bodyText(reply.data));
        try {
            throwMappedError(reply.status, reply.data);
        } catch (const GeminiApiException& mapped) {
            logRateLimitIfNeeded(context, mapped);
            throw;
        }
        co_return std::nullopt;
    }
    report(context, [&](AiAnalytics& analytics) { analytics.logAiApiCall(wireValue(type), false, 1); });
    // The call has been reported by now, so a 200 without a JSON object shows up in the analytics
    // although the caller gets none.
    if (!reply.data.is_object()) co_return std::nullopt;
    co_return reply.data;
}

// What the report's reply says, as the Result its callers get.
Result<Json> reportResultOf(const Json& reply) {
    std::optional<QString> text;
    try {
        text = GeminiReplyText::extractText(reply);
    } catch (const std::exception& error) {
        return Failure(errorText(error), std::current_exception());
    }
    if (!text || text->isEmpty()) return Failure(QStringLiteral("AI_REPORT_EMPTY_RESPONSE"));
    // An answer like "Sorry, no data" stops here with no exception attached. "{oops}" passes this
    // test and fails in extractObject(), which gives the same code together with the exception.
    if (!text->contains(QLatin1Char('{')) || !text->contains(QLatin1Char('}')))
        return Failure(QStringLiteral("AI_REPORT_MALFORMED_JSON"));
    try {
        Json object = GeminiReplyText::extractObject(*text);
        return Success<Json>{std::move(object)};
    } catch (const std::exception& error) {
        logLine(QStringLiteral("ai report JSON parse error: ") + errorText(error));
        return Failure(QStringLiteral("AI_REPORT_MALFORMED_JSON"), std::current_exception());
    }
}

QCoro::Task<Result<Json>> aiReport(ContextPtr context, QString payload) {
    std::optional<Json> reply;
    std::optional<Failure> failure;
    // The report names no categories; the proxy expects the list anyway.
    QStringList noCategories;
    noCategories.append(QStringLiteral("-"));
    // The standard exceptions of the call end here as a Failure, so callers read a Result and need
    // no handlers for them. The two specific handlers must come before the general one to keep
    // their own texts.
    try {
        reply = co_await callSingle(context, GeminiRequestType::aiReport, std::move(payload), std::move(noCategories));
    } catch (const GeminiApiException& error) {
        failure.emplace(apiErrorCodeName(error.error().code) + QStringLiteral(": ") + error.error().error,
                        std::current_exception());
    } catch (const GeminiServerBusyException&) {
        failure.emplace(QString::fromLatin1("AI_SERVER_BUSY"), std::current_exception());
    } catch (const std::exception& error) {
        failure.emplace(errorText(error), std::current_exception());
    }
    if (failure) co_return *failure;
    // None covers an unmapped error status, a failed send and a body that is no object, so these
    // three share one code.
    if (!reply) co_return Failure(QString::fromLatin1("AI_REPORT_UNSUPPORTED"));
    co_return reportResultOf(*reply);
}

// A reply without a text, a text without braces and JSON that does not decode all give none;
// errors thrown while reading are logged as well.
std::optional<Json> recipeOf(const Json& reply) {
    try {
        const std::optional<QString> text = GeminiReplyText::extractText(reply);
        if (!text || !text->contains(QLatin1Char('{')) || !text->contains(QLatin1Char('}'))) return std::nullopt;
        return GeminiReplyText::extractObject(*text);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("import recipe JSON parse error: ") + errorText(error));
        return std::nullopt;
    }
}

QCoro::Task<std::optional<Json>> importRecipe(ContextPtr context, QStringList categoryNames, QString sampleText) {
    // Nothing is caught here, so a refusal or a busy server from callSingle() reaches the caller
    // as an exception, while a failed send has already become none.
    const std::optional<Json> reply =
        co_await callSingle(context, GeminiRequestType::importRecipe, std::move(sampleText), std::move(categoryNames));
    if (!reply) co_return std::nullopt;
    co_return recipeOf(*reply);
}

}  // namespace

// Members are initialised in the order the class declares them, so _locale must be declared before
// _context: it copies the text that the context then moves away.
GeminiService::GeminiService(QString locale, GeminiServicePorts ports)
    : _locale(locale), _context(std::make_shared<const Context>(Context{std::move(locale), std::move(ports)})) {
    // Requests use these two ports without testing them, so a missing one has to fail here and not
    // in the middle of a call. The optional ports are tested where they are used.
    if (!_context->ports.backend) throw std::logic_error("GeminiService needs a backend client");
    if (!_context->ports.deviceId) throw std::logic_error("GeminiService needs the device identifier");
}

QCoro::Task<QList<ParsedPaymentData>> GeminiService::parsePaymentImage(QString imagePath) {
    // This method is no coroutine itself: it returns the free function's task, so no coroutine
    // frame holds `this` and the running call depends only on the context.
    return parseImage(_context, std::move(imagePath));
}

QCoro::Task<BatchResponse> GeminiService::parsePaymentTextBatch(QList<BatchRequestItem> items) {
    return parseBatch(_context, GeminiRequestType::paymentParse, std::move(items));
}

QCoro::Task<BatchResponse> GeminiService::parseNotificationTextBatch(QList<BatchRequestItem> items) {
    return parseBatch(_context, GeminiRequestType::notificationParse, std::move(items));
}

QCoro::Task<Result<Json>> GeminiService::requestAiReport(QString payload) { return aiReport(_context, std::move(payload)); }

QCoro::Task<std::optional<Json>> GeminiService::requestImportRecipe(QStringList categoryNames, QString sampleText) {
    return importRecipe(_context, std::move(categoryNames), std::move(sampleText));
}

// Order and duplicates are kept as they come, and an empty list gives no names.
QStringList GeminiService::buildPersonalAiCategoryNames(const QList<Category>& categories) {
    QStringList names;
    for (const Category& category : categories) names.append(category.name);
    return names;
}

QString GeminiService::imageMimeType(const QString& fileName) {
    // Only the part after the last dot counts, in upper or lower case: `scan.v2.PNG` gives
    // image/png. A name without a dot or with an unlisted ending goes out as image/jpeg.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("png")) return QStringLiteral("image/png");
    if (extension == QLatin1String("webp")) return QStringLiteral("image/webp");
    if (extension == QLatin1String("gif")) return QStringLiteral("image/gif");
    if (extension == QLatin1String("bmp")) return QStringLiteral("image/bmp");
    return QStringLiteral("image/jpeg");
}

int GeminiService::timezoneOffsetHours() {
    // Integer division truncates toward zero: +5:30 gives 5, -3:30 gives -3.
    return Clock::current().now().offsetFromUtc() / 3600;
}

}  // namespace quillet
