#pragma once

#include "base/json.h"
#include "base/result.h"
#include "models/payment_method_entity.h"
#include "services/batch_response.h"
#include "services/gemini_request_type.h"
#include "services/parsed_payment_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class AiAnalytics;
class AiUsageCounter;
class BackendClient;
struct Category;

// What the AI client takes from the rest of the program. The backend client
// and the device identifier are required; the others fall back to the
// category cache, no payment methods and doing nothing. Start-up hands in
// the payment-method feature's list of the local methods.
struct GeminiServicePorts {
    BackendClient* backend = nullptr;
    std::function<QCoro::Task<QString>()> deviceId;
    std::function<QCoro::Task<QStringList>()> categoryNames;                   // default: CategoryService
    std::function<QCoro::Task<QList<PaymentMethodEntity>>()> activePaymentMethods;  // default: none
    std::shared_ptr<AiUsageCounter> usageCounter;
    std::shared_ptr<AiAnalytics> analytics;
};

// The one client of the AI proxy, the edge function "gemini-proxy": reads
// payments from an image or from texts, and asks for report narratives and
// spreadsheet import recipes. Replies of 503 are tried again twice (after 1
// and 2 seconds); the proxy's error codes become GeminiApiException or
// GeminiServerBusyException. Texts and images go out as handed over.
//
// A call in flight keeps what it needs of the service, so the service may be
// replaced (a change of currency) while it runs.
class GeminiService {
public:
    static constexpr int kImageTimeoutMs = 60000;
    static constexpr int kBatchTimeoutMs = 60000;
    static constexpr int kSingleTimeoutMs = 30000;
    static constexpr int kMaxAttempts = 3;

    // `locale` is the request language ("ko", "ja", "en").
    GeminiService(QString locale, GeminiServicePorts ports);

    const QString& locale() const { return _locale; }

    // The payments on a receipt or payment screenshot; empty for a missing
    // file. Raises the two Gemini errors, a function error that maps to
    // neither, and any other error of the call.
    QCoro::Task<QList<ParsedPaymentData>> parsePaymentImage(QString imagePath);
    // The payments of each text, matched by id. A transport failure gives
    // every item "TRANSPORT_ERROR"; the two Gemini errors are raised.
    QCoro::Task<BatchResponse> parsePaymentTextBatch(QList<BatchRequestItem> items);
    QCoro::Task<BatchResponse> parseNotificationTextBatch(QList<BatchRequestItem> items);
    // The narrative object of an AI report; every failure is a Failure.
    QCoro::Task<Result<Json>> requestAiReport(QString payload);
    // An import recipe for a workbook sample, or none when the model gave
    // no object. Raises the two Gemini errors.
    QCoro::Task<std::optional<Json>> requestImportRecipe(QStringList categoryNames, QString sampleText);

    static QStringList buildPersonalAiCategoryNames(const QList<Category>& categories);
    // "image/png", "image/webp", "image/gif", "image/bmp" by the extension; else "image/jpeg".
    static QString imageMimeType(const QString& fileName);
    // The local offset from UTC at the clock's now, in whole hours toward zero.
    static int timezoneOffsetHours();

    struct Context;

private:
    QString _locale;
    std::shared_ptr<const Context> _context;
};

}  // namespace quillet
