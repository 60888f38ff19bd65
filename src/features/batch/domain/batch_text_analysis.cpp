/*
 * Sends the waiting texts to the AI in up to two batches and turns the replies into outcomes for
 * the queue. The constructor indexes the entries by id; run awaits the replies and handleReplies
 * matches each answer to its entry, which then ends in acceptPayments, discard or fail. All three
 * hand their result on through deliver, which records the entry as answered. When a batch or the
 * handling throws, failUnanswered uses that record to fail only the entries still open. A false
 * from the deliver callback stops the outcome there: it is neither counted nor sent to the quality
 * log.
 */
#include "features/batch/domain/batch_text_analysis.h"

#include "base/log.h"
#include "base/result.h"
#include "core/text/optional_text.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/batch_analysis_outcomes.h"
#include "features/batch/domain/notification_payment_guard.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "services/gemini_exceptions.h"
#include "services/gemini_service.h"
#include "services/pii_pseudonymizer.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

namespace {

constexpr auto kBatchTextAnalysisTag = u"BatchAnalysis";

void logLine(const QString& message) { log::info(kBatchTextAnalysisTag, message); }

// Adds the absent case to the version that takes a plain QString, which is the one called for a
// present text.
std::optional<QString> nonEmptyTextOrNone(const std::optional<QString>& text) { return text ? nonEmptyTextOrNone(*text) : std::nullopt; }

// Messages of brokers and investment apps that the AI tends to read as payments.
bool looksLikeStockAlert(const QString& text) {
    // One cue anywhere in the text is enough. The cues match literally, spaces included: "3% 상승"
    // hits, "3%상승" does not.
    static const QStringList cues{QStringLiteral("증권 알림"), QStringLiteral("증권알림"), QStringLiteral("증권 통지"),
                                  QStringLiteral("% 오른"),   QStringLiteral("% 내린"),  QStringLiteral("% 상승"),
                                  QStringLiteral("% 하락"),   QStringLiteral("수익률"),  QStringLiteral("포트폴리오"),
                                  QStringLiteral("평가금액"), QStringLiteral("주가")};
    for (const QString& cue : cues)
        if (text.contains(cue)) return true;
    return false;
}

// Expects text that is already anonymised; callers skip the report when anonymising leaves
// nothing.
void sendSuspicious(const QString& traceId, const QString& reason, const QString& anonymizedText) {
    SuspiciousNotificationEvent event;
    event.traceId = traceId;
    event.triggerReason = reason;
    event.anonymizedText = anonymizedText;
    AnalyticsService::instance().logSuspiciousNotification(event);
}

// A parse that was accepted but looks doubtful: a broker's message, or a
// store name too short to be one.
void maybeLogSuspicious(const ParsedPaymentData& payment, const QString& text, const QString& resultId, bool isNotification) {
    // The result has been handed on by now, so a failing report is swallowed. Otherwise the
    // exception would reach run and fail the entries that are still waiting.
    try {
        QString reason;
        // The stock cue is tested first and wins when both apply. A store such as " AB " has two
        // characters once trimmed and counts as short, as does an empty one, but only with an
        // amount above zero.
        if (isNotification && looksLikeStockAlert(text)) reason = QStringLiteral("stock_alert");
        else if (payment.store.trimmed().size() <= 2 && payment.amount > 0) reason = QStringLiteral("short_store");
        if (reason.isEmpty()) return;
        const QString anonymized = PiiPseudonymizer::anonymize(text, payment.store);
        if (anonymized.isEmpty()) return;
        SuspiciousNotificationEvent event;
        event.traceId = resultId;
        event.triggerReason = reason;
        event.anonymizedText = anonymized;
        event.aiParsedDate = nonEmptyTextOrNone(payment.date);
        event.aiParsedTime = nonEmptyTextOrNone(payment.time);
        // The store name enters this field only in pseudonymised form, and an empty name leaves it
        // unset.
        if (!payment.store.isEmpty()) event.aiStoreEncrypted = PiiPseudonymizer::pseudonymizeStore(payment.store);
        event.aiCategory = payment.category;
        AnalyticsService::instance().logSuspiciousNotification(event);
    } catch (...) {
    }
}

// Where the usage stands after both replies: counts summed, limits and
// what remains from the last reply.
RateLimitExceededInfo joinedRateLimit(const BatchResponse& last) {
    RateLimitExceededInfo info;
    // Counts, like the limits, are copied from the last reply as they stand; nothing is added up
    // here.
    info.dailyCount = last.dailyCount;
    info.dailyLimit = last.dailyLimit;
    info.monthlyCount = last.monthlyCount;
    info.monthlyLimit = last.monthlyLimit;
    // With daily allowance left, the monthly limit is taken to be the one that was hit.
    info.isDailyExceeded = last.dailyRemaining <= 0;
    const QDate today = Clock::current().now().toLocalTime().date();
    // On 15 December a spent day resets on 16 December and a spent month on 1 January. Going back
    // to the first before adding a month keeps long months from landing on the last day of a
    // shorter one.
    const QDate resetDay = info.isDailyExceeded ? today.addDays(1) : QDate(today.year(), today.month(), 1).addMonths(1);
    info.resetAt = resetDay.startOfDay();
    return info;
}

// The quality event of one text outcome, with what every text outcome shares.
AiAnalysisOutcome textQuality(const BatchImageItem& item, const QString& traceId, const QString& text, const QString& outcome) {
    // The trace id is passed separately because a text with several payments reports each under
    // its own result id.
    AiAnalysisOutcome quality;
    quality.traceId = traceId;
    quality.sourceType = item.sourceType;
    quality.requestType = AiRecognitionQualityLogger::requestTypeForSource(item.sourceType);
    quality.outcome = outcome;
    quality.ocrText = text;
    return quality;
}

}  // namespace

BatchTextAnalysis::BatchTextAnalysis(std::shared_ptr<GeminiService> gemini, QList<BatchImageItem> items, Deliver deliver,
                                     RateLimit onRateLimit)
    : _gemini(std::move(gemini)), _deliver(std::move(deliver)), _onRateLimit(std::move(onRateLimit)) {
    for (BatchImageItem& item : items) {
        // Replies are matched by id, so the first item with an id wins: ids a, b, a give entries 0
        // and 1, and the third item is dropped.
        if (_entryIndex.contains(item.id)) continue;
        _entryIndex.insert(item.id, _entries.size());
        const bool isNotification = item.sourceType == PaymentSourceType::autoNotification;
        // Read before the item is moved into the entry below. An absent text becomes an empty one
        // and is still sent.
        const QString text = item.ocrText.value_or(QString());
        _entries.append({std::move(item), text, isNotification});
    }
}

// Gives false when the run was cancelled and true otherwise, even if a batch failed, since the
// failures have then been handed on as outcomes.
QCoro::Task<bool> BatchTextAnalysis::run(std::function<bool()> isCancelled) {
    QList<BatchRequestItem> notifications;
    QList<BatchRequestItem> general;
    for (const Entry& entry : _entries) (entry.isNotification ? notifications : general).append({entry.item.id, entry.text});
    logLine(QStringLiteral("알림 배치: %1건, 범용 배치: %2건").arg(notifications.size()).arg(general.size()));

    // Both batches are on their way before either is awaited.
    std::optional<QCoro::Task<BatchResponse>> notificationReply;
    std::optional<QCoro::Task<BatchResponse>> generalReply;
    // QCoro tasks start when called, not when awaited, so making both here lets the requests
    // overlap. An empty group sends no request.
    if (!notifications.isEmpty()) notificationReply.emplace(_gemini->parseNotificationTextBatch(notifications));
    if (!general.isEmpty()) generalReply.emplace(_gemini->parsePaymentTextBatch(general));

    // Notifications come first, so when both replies arrive the last one is that of the general
    // batch.
    QList<BatchResponse> replies;
    std::exception_ptr error;
    if (notificationReply) {
        try {
            replies.append(co_await std::move(*notificationReply));
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Awaited even if the first batch failed, so that neither request is still running when the
    // outcomes go out.
    if (generalReply) {
        try {
            replies.append(co_await std::move(*generalReply));
        } catch (...) {
            // With two failures the first one decides how the entries fail.
            if (!error) error = std::current_exception();
        }
    }
    // The run may have been cancelled while it waited; the replies are then dropped unread.
    if (isCancelled()) co_return false;

    // One failed batch also sets aside the reply of the other: none of its answers are read and
    // all entries go to failUnanswered.
    if (!error) {
        try {
            handleReplies(replies);
        } catch (...) {
            // This also catches what a callback throws. Entries answered before that point keep
            // their outcome.
            error = std::current_exception();
        }
    }
    // Callbacks run during the handling and may have cancelled the run.
    if (isCancelled()) co_return false;
    if (error) {
        failUnanswered(error);
        // Failing the entries calls back as well, so the cancel state is asked once more.
        co_return !isCancelled();
    }
    logLine(QStringLiteral("========== 최종 결과 =========="));
    // The first number counts payments, not texts, and the second includes discarded
    // notifications.
    logLine(QStringLiteral("총 완료: %1, 실패: %2").arg(_completed).arg(_failed));
    int rateLimited = 0;
    for (const BatchResponse& reply : replies) rateLimited += reply.rateLimited;
    if (rateLimited > 0) logLine(QStringLiteral("⚠️ %1건 레이트 리밋").arg(rateLimited));
    co_return true;
}

void BatchTextAnalysis::handleReplies(const QList<BatchResponse>& replies) {
    int rateLimited = 0;
    for (const BatchResponse& reply : replies) rateLimited += reply.rateLimited;
    // Reported once for both replies, and before any item outcome.
    if (rateLimited > 0 && !replies.isEmpty() && _onRateLimit) _onRateLimit(joinedRateLimit(replies.last()));
    for (const BatchResponse& reply : replies) {
        for (const auto& item : reply.items) {
            const auto found = _entryIndex.constFind(item.id);
            if (found == _entryIndex.constEnd()) continue;  // an id this run never sent
            handleReplyItem(_entries[*found], item);
        }
    }
}

// Sorts one answer. Payments are accepted, unless a notification fails the guard and is discarded.
// A notification answered without payments is discarded or kept for another try, depending on the
// guard. Everything else fails.
void BatchTextAnalysis::handleReplyItem(const Entry& entry, const BatchResultItem<QList<ParsedPaymentData>>& reply) {
    // An error, missing data and an empty list all become an empty list here; the branches below
    // tell them apart by the success flag.
    const QList<ParsedPaymentData> payments = reply.success && reply.data ? *reply.data : QList<ParsedPaymentData>();
    const QString& id = entry.item.id;
    if (!payments.isEmpty()) {
        // The AI's word is not enough for a notification: the guard must find a payment pattern
        // and no sign of a non-expense. Other texts skip this check.
        if (entry.isNotification && (NotificationPaymentGuard::isDefinitelyNonExpenseNotification(entry.text) ||
                                     !NotificationPaymentGuard::hasPaymentPattern(entry.text))) {
            logLine(QStringLiteral("🗑️ AI가 결제로 파싱했으나 명확한 결제 패턴 없음, 자동 삭제: ") + id);
            // The first parsed payment goes along for the quality log only; the result handed to
            // the queue carries no parsed data.
            discard(entry, QStringLiteral("auto_discarded"), std::nullopt, /*aiReturnedEmpty=*/false,
                    std::make_shared<const ParsedExpenseData>(payments.first().toExpenseData()));
            return;
        }
        acceptPayments(entry, payments);
        return;
    }
    // The AI found no payment in a notification. A rate-limited answer is kept out, since it says
    // nothing about the text.
    if (reply.success && entry.isNotification && reply.error != QStringLiteral("RATE_LIMITED")) {
        // Each test builds on the one before: a definite non-expense makes the other two false and
        // is discarded as plain, a pattern in an announcement is discarded as informational, and a
        // pattern alone falls through to the retry case.
        const bool nonExpense = NotificationPaymentGuard::isDefinitelyNonExpenseNotification(entry.text);
        const bool payment = !nonExpense && NotificationPaymentGuard::hasPaymentPattern(entry.text);
        const bool informational = payment && NotificationPaymentGuard::hasInformationalAnnouncementPattern(entry.text);
        if (!payment || informational) {
            logLine(QStringLiteral("🗑️ 자동 알림 비결제 자동 삭제: ") + id);
            discard(entry, informational ? QStringLiteral("auto_discarded_informational") : QStringLiteral("auto_discarded"),
                    informational ? std::optional<QString>(QStringLiteral("INFO_ANNOUNCEMENT")) : std::nullopt,
                    /*aiReturnedEmpty=*/true, nullptr);
            if (informational) {
                const QString anonymized = PiiPseudonymizer::anonymize(entry.text);
                if (!anonymized.isEmpty()) sendSuspicious(id, QStringLiteral("informational_announcement"), anonymized);
            }
            return;
        }
        logLine(QStringLiteral("⚠️ AI가 비결제로 판단했으나 결제 패턴 발견, 큐 유지: ") + id);
        // The guard disagrees with the AI, so the item stays in the queue as failed instead of
        // being lost as a non-payment.
        fail(entry, QStringLiteral("AI 분석 재시도 필요"), false, QStringLiteral("ai_empty_payment_pattern"),
             QStringLiteral("AI_EMPTY_BUT_PAYMENT_PATTERN"), /*aiReturnedEmpty=*/true);
        AnalyticsService::instance().logAiAnalysisCompleted({.traceId = id,
                                                             .sourceType = paymentSourceTypeName(PaymentSourceType::autoNotification),
                                                             .aiReturnedEmpty = true,
                                                             .paymentPatternCheckTriggered = true});
        const QString anonymized = PiiPseudonymizer::anonymize(entry.text);
        if (!anonymized.isEmpty()) sendSuspicious(id, QStringLiteral("ai_misjudgment"), anonymized);
        return;
    }
    logLine(QStringLiteral("❌ 파싱 실패: ") + reply.error.value_or(QStringLiteral("null")));
    // A failed reply passes on its own error; a successful one without payments passes none.
    const AnalysisFailure failure = BatchAnalysisOutcomes::textReplyError(reply.success ? std::nullopt : reply.error);
    fail(entry, failure.storedText, failure.isRateLimited, failure.qualityOutcome, failure.errorCode,
         /*aiReturnedEmpty=*/reply.success);
    AnalyticsService::instance().logAiAnalysisCompleted({.traceId = id, .sourceType = paymentSourceTypeName(entry.item.sourceType)});
}

// Hands on one result per payment. The first keeps the item's id and later ones get a suffix:
// three payments from item a become a, a_1 and a_2, all with a as their source.
void BatchTextAnalysis::acceptPayments(const Entry& entry, const QList<ParsedPaymentData>& payments) {
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const ParsedPaymentData& payment = payments[i];
        BatchAnalysisResult result;
        result.itemId = i == 0 ? entry.item.id : entry.item.id + QLatin1Char('_') + QString::number(i);
        result.sourceItemId = entry.item.id;
        result.success = true;
        result.parsedData = std::make_shared<const ParsedExpenseData>(payment.toExpenseData());
        result.ocrText = entry.text;
        // A refused result ends the loop, so the remaining payments are not handed on either.
        if (!deliver(result)) return;
        ++_completed;
        // The amount is reported only by its number of whole digits: 12500.75 is cut to 12500 and
        // gives 5. A minus sign would count as one more.
        AnalyticsService::instance().logAiAnalysisCompleted({.traceId = result.itemId,
                                                             .sourceType = paymentSourceTypeName(entry.item.sourceType),
                                                             .success = true,
                                                             .aiAmountDigits = int(QString::number(qint64(std::trunc(payment.amount))).size()),
                                                             .aiStoreLength = int(payment.store.size()),
                                                             .aiCategory = payment.category});
        AiAnalysisOutcome quality = textQuality(entry.item, result.itemId, entry.text, QStringLiteral("ai_success"));
        quality.success = true;
        // The total for the text, repeated in the event of each of its payments.
        quality.resultCount = int(payments.size());
        quality.parsedData = result.parsedData;
        AiRecognitionQualityLogger::logAnalysisResult(quality);
        maybeLogSuspicious(payment, entry.text, result.itemId, entry.isNotification);
    }
}

// Called for notifications only, which is why the source type below is fixed. The result is marked
// as a non-payment and carries no error message.
void BatchTextAnalysis::discard(const Entry& entry, const QString& outcome, const std::optional<QString>& errorCode,
                                bool aiReturnedEmpty, const std::shared_ptr<const ParsedExpenseData>& parsed) {
    BatchAnalysisResult result;
    result.itemId = entry.item.id;
    result.sourceItemId = entry.item.id;
    result.ocrText = entry.text;
    result.isNonPayment = true;
    if (!deliver(result)) return;
    // Discards share the failure count that run logs at the end.
    ++_failed;
    AnalyticsService::instance().logAiAnalysisCompleted({.traceId = entry.item.id,
                                                         .sourceType = paymentSourceTypeName(PaymentSourceType::autoNotification),
                                                         .autoDiscarded = true,
                                                         .aiReturnedEmpty = aiReturnedEmpty,
                                                         .paymentPatternCheckTriggered = true});
    AiAnalysisOutcome quality = textQuality(entry.item, entry.item.id, entry.text, outcome);
    quality.aiReturnedEmpty = aiReturnedEmpty;
    quality.autoDiscarded = true;
    quality.resultCount = parsed ? 1 : 0;
    quality.errorCode = errorCode;
    // A discarded notification is no payment of the user's: its redacted
    // text shows what the guard let go.
    quality.forceIncludeText = true;
    quality.parsedData = parsed;
    AiRecognitionQualityLogger::logAnalysisResult(quality);
}

// Hands on a failed result and logs its quality event. The completion event is left to the caller,
// as handleReplyItem sends one and failUnanswered does not.
void BatchTextAnalysis::fail(const Entry& entry, const std::optional<QString>& storedText, bool isRateLimited,
                             const QString& outcome, const std::optional<QString>& errorCode, bool aiReturnedEmpty) {
    BatchAnalysisResult result;
    result.itemId = entry.item.id;
    result.sourceItemId = entry.item.id;
    result.ocrText = entry.text;
    result.errorMessage = storedText;
    result.isRateLimited = isRateLimited;
    if (!deliver(result)) return;
    ++_failed;
    AiAnalysisOutcome quality = textQuality(entry.item, entry.item.id, entry.text, outcome);
    quality.aiReturnedEmpty = aiReturnedEmpty;
    quality.errorCode = errorCode;
    AiRecognitionQualityLogger::logAnalysisResult(quality);
}

void BatchTextAnalysis::failUnanswered(const std::exception_ptr& error) {
    try {
        // Rethrown to sort the error by type. This part only logs and reports a rate limit; the
        // texts stored with the items come from textBatchError below.
        std::rethrow_exception(error);
    } catch (const GeminiApiException& api) {
        logLine(QStringLiteral("❌ GeminiApiException: ") + apiErrorCodeName(api.error().code) + QStringLiteral(" - ") +
                api.error().error);
        // The callback needs the usage figures, so a rate limit error that carries none is only
        // logged.
        if (api.error().code == ApiErrorCode::rateLimitExceeded && api.error().rateLimit && _onRateLimit)
            _onRateLimit(*api.error().rateLimit);
    } catch (const GeminiServerBusyException&) {
        logLine(QStringLiteral("❌ AI 서버 일시 과부하"));
    } catch (...) {
        logLine(QStringLiteral("❌ 배치 분석 오류: ") + describeException(error));
    }
    // Outcomes already handed on stand; only the texts still waiting fail.
    const AnalysisFailure failure = BatchAnalysisOutcomes::textBatchError(error);
    for (const Entry& entry : _entries) {
        // An entry with several payments counts as answered after its first result, so an error
        // midway does not add a failure to it.
        if (_answered.contains(entry.item.id)) continue;
        fail(entry, failure.storedText, failure.isRateLimited, failure.qualityOutcome, failure.errorCode, false);
    }
}

bool BatchTextAnalysis::deliver(const BatchAnalysisResult& result) {
    // Marked first: a result handed on stands even when taking it fails.
    _answered.insert(result.sourceItemId);
    // Passes on whether the result was taken; on false the callers skip their counting and
    // logging.
    return _deliver(result);
}

}  // namespace quillet
