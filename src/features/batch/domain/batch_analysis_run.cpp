/*
 * Reads the pending items of a queue with the AI in a coroutine, images first and texts second,
 * and hands each outcome to a callback. The run object and the coroutine share one Work record
 * through a shared_ptr, so the coroutine can outlive the run. Cancelling and destroying the run
 * only set a flag in that record, which is checked after each awaited image request and before
 * each callback. Results pass through Work::deliver, which notes their source item, so that the
 * items left without an outcome can be listed afterwards.
 */
#include "features/batch/domain/batch_analysis_run.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/text/optional_text.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/batch_analysis_outcomes.h"
#include "features/batch/domain/batch_text_analysis.h"
#include "services/gemini_exceptions.h"
#include "services/gemini_service.h"

#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {
constexpr auto kBatchAnalysisRunTag = u"BatchAnalysis";

}  // namespace

struct BatchAnalysisRun::Work {
    std::shared_ptr<GeminiService> gemini;
    QList<BatchImageItem> items;
    ItemCallback onItemComplete;
    RateLimitCallback onRateLimitExceeded;
    // Becomes null when the run is destroyed, so a coroutine that resumes later skips the signals.
    QPointer<BatchAnalysisRun> run;
    bool started = false;
    bool cancelled = false;
    bool finished = false;
    // Filled by the constructor and not changed afterwards.
    QStringList needing;
    // Holds source item ids and not result ids such as "a_1", so it can be checked against the
    // needing list.
    QSet<QString> withOutcome;

    // A progress step; false when the run was cancelled (before or by a
    // listener of this very step).
    bool reachStep() {
        if (cancelled) return false;
        if (run) emit run->progress();
        return !cancelled;
    }
    bool deliver(const BatchAnalysisResult& result) {
        if (cancelled) return false;
        // Noted before the callback, so that a callback asking for the open items no longer finds
        // this one among them.
        withOutcome.insert(result.sourceItemId);
        if (onItemComplete) onItemComplete(result);
        return true;
    }
    void reportRateLimit(const RateLimitExceededInfo& info) {
        if (!cancelled && onRateLimitExceeded) onRateLimitExceeded(info);
    }
    void finish() {
        // Set before the signal, so a slot that asks isFinished gets true.
        finished = true;
        if (run) emit run->finished();
    }
};

namespace {

using Work = BatchAnalysisRun::Work;

BatchAnalysisResult imageFailureResult(const BatchImageItem& item, const AnalysisFailure& failure) {
    BatchAnalysisResult result;
    result.itemId = item.id;
    result.sourceItemId = item.id;
    result.imagePath = item.imagePath;
    result.errorMessage = failure.storedText;
    result.isRateLimited = failure.isRateLimited;
    return result;
}

void logImageQuality(const BatchImageItem& item, const BatchAnalysisResult& result, const QString& outcome, int resultCount,
                     const std::optional<QString>& errorCode, bool aiReturnedEmpty) {
    AiAnalysisOutcome quality;
    quality.traceId = result.itemId;
    quality.sourceType = item.sourceType;
    quality.requestType = AiRecognitionQualityLogger::requestTypeForSource(item.sourceType, /*directVision=*/true);
    quality.outcome = outcome;
    quality.success = result.success;
    quality.aiReturnedEmpty = aiReturnedEmpty;
    quality.hasImage = true;
    quality.imagePath = item.imagePath;
    quality.resultCount = resultCount;
    quality.errorCode = errorCode;
    quality.ocrText = result.ocrText;
    quality.parsedData = result.parsedData;
    AiRecognitionQualityLogger::logAnalysisResult(quality);
}

void deliverImageFailure(Work& work, const BatchImageItem& item, const AnalysisFailure& failure, bool aiReturnedEmpty = false) {
    const BatchAnalysisResult result = imageFailureResult(item, failure);
    // A result dropped by a cancel is not logged either, which keeps the analytics in step with
    // what the page received.
    if (work.deliver(result)) logImageQuality(item, result, failure.qualityOutcome, 0, failure.errorCode, aiReturnedEmpty);
}

std::optional<RateLimitExceededInfo> rateLimitOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const GeminiApiException& api) {
        return api.error().rateLimit;
    } catch (...) {
    }
    return std::nullopt;
}

// Images strictly one after another. A usage-limit error fails the rest of
// them without sending; any other error fails only its own image. False
// when the run was cancelled.
QCoro::Task<bool> analyzeImageItems(std::shared_ptr<Work> work, QList<BatchImageItem> images) {
    log::info(kBatchAnalysisRunTag, QStringLiteral("Desktop mode: using Gemini Vision API for %1 images").arg(images.size()));
    for (qsizetype index = 0; index < images.size(); ++index) {
        // The reference stays valid across the await because the list is a by-value parameter and
        // lives in the coroutine frame.
        const BatchImageItem& item = images[index];
        if (!work->reachStep()) co_return false;

        QList<ParsedPaymentData> payments;
        std::exception_ptr error;
        // The error is carried out of the handler, so that the cancel check below comes first for
        // a reply and an error alike.
        try {
            payments = co_await work->gemini->parsePaymentImage(*item.imagePath);
        } catch (...) {
            error = std::current_exception();
        }
        // The run may have been cancelled or destroyed while the request was under way; its reply
        // is then dropped without callback or log.
        if (work->cancelled) co_return false;

        const std::optional<AnalysisFailure> failure =
            error ? std::optional(BatchAnalysisOutcomes::imageError(error)) : std::nullopt;
        if (failure && failure->isRateLimited) {
            if (const std::optional<RateLimitExceededInfo> info = rateLimitOf(error)) work->reportRateLimit(*info);
            deliverImageFailure(*work, item, *failure);
            // With five images and the limit hit at the third, the first two keep their results,
            // the third gets the error itself, and the last two are failed here without a request.
            for (qsizetype later = index + 1; later < images.size(); ++later)
                deliverImageFailure(*work, images[later], BatchAnalysisOutcomes::imageSkippedByRateLimit());
            // True unless cancelled, so a limit on the images does not keep the text step from
            // running.
            co_return !work->cancelled;
        }
        if (failure) {
            log::info(kBatchAnalysisRunTag, QStringLiteral("❌ 이미지 분석 오류: ") + BatchAnalysisOutcomes::errorTypeName(error));
            deliverImageFailure(*work, item, *failure);
            continue;
        }
        if (payments.isEmpty()) {
            deliverImageFailure(*work, item, BatchAnalysisOutcomes::imageWithoutPayment(), /*aiReturnedEmpty=*/true);
            continue;
        }
        for (qsizetype j = 0; j < payments.size(); ++j) {
            BatchAnalysisResult result;
            result.itemId = j == 0 ? item.id : item.id + QLatin1Char('_') + QString::number(j);
            result.sourceItemId = item.id;
            result.imagePath = item.imagePath;
            result.success = true;
            result.parsedData = std::make_shared<const ParsedExpenseData>(payments[j].toExpenseData());
            if (!work->deliver(result)) co_return false;
            // Each payment gets its own event, and each carries the total: three payments in one
            // image give three events with a count of 3.
            logImageQuality(item, result, QStringLiteral("ai_success"), int(payments.size()), std::nullopt, false);
        }
    }
    co_return true;
}

QCoro::Task<void> analyze(std::shared_ptr<Work> work) {
    QList<BatchImageItem> images;
    QList<BatchImageItem> texts;
    for (const BatchImageItem& item : work->items) {
        // Must stay the same test as the one that fills the needing list in the constructor. An
        // item with neither image nor text passes it but joins no list, so it remains without an
        // outcome.
        if (item.status != BatchImageStatus::pending || item.parsedData) continue;
        // An item with both an image path and text is read as an image only.
        if (hasText(item.imagePath)) images.append(item);
        else if (hasText(item.ocrText)) texts.append(item);
    }
    const qsizetype total = work->items.size();
    const qsizetype needing = work->needing.size();
    log::info(kBatchAnalysisRunTag, QStringLiteral("Total: %1, Already analyzed: %2, Needs analysis: %3").arg(total).arg(total - needing).arg(needing));

    bool goOn = true;
    if (!images.isEmpty()) goOn = co_await analyzeImageItems(work, images);
    if (goOn && !texts.isEmpty()) {
        BatchTextAnalysis textStep(
            work->gemini, texts, [work](const BatchAnalysisResult& result) { return work->deliver(result); },
            [work](const RateLimitExceededInfo& info) { work->reportRateLimit(info); });
        // Named, not a temporary of the await expression: GCC 12 destroys a
        // converted temporary there twice.
        const std::function<bool()> isCancelled = [work] { return work->cancelled; };
        goOn = work->reachStep();
        if (goOn) goOn = co_await textStep.run(isCancelled);
    }
    if (goOn) work->reachStep();
    // Also reached after a cancel, since goOn only skips the steps in between.
    work->finish();
}

}  // namespace

BatchAnalysisRun::BatchAnalysisRun(std::shared_ptr<GeminiService> gemini, QList<BatchImageItem> items, ItemCallback onItemComplete,
                                   RateLimitCallback onRateLimitExceeded, QObject* parent)
    : QObject(parent), _work(std::make_shared<Work>()) {
    _work->gemini = std::move(gemini);
    _work->items = std::move(items);
    _work->onItemComplete = std::move(onItemComplete);
    _work->onRateLimitExceeded = std::move(onRateLimitExceeded);
    _work->run = this;
    // Worked out here and not in start, so that the caller can ask which items will be analysed
    // before the run begins.
    for (const BatchImageItem& item : _work->items)
        if (item.status == BatchImageStatus::pending && !item.parsedData) _work->needing.append(item.id);
}

// A request under way is not aborted: the coroutine keeps Work alive, resumes when the reply comes
// and stops at the flag.
BatchAnalysisRun::~BatchAnalysisRun() { _work->cancelled = true; }

void BatchAnalysisRun::start() {
    // A run works once; after a cancel or the end, a further call does nothing and a new run is
    // needed.
    if (_work->started) return;
    _work->started = true;
    fireAndForget(analyze(_work), QStringLiteral("BatchAnalysis"));
}

void BatchAnalysisRun::cancel() { _work->cancelled = true; }

bool BatchAnalysisRun::isCancelled() const { return _work->cancelled; }

bool BatchAnalysisRun::isFinished() const { return _work->finished; }

QStringList BatchAnalysisRun::itemsNeedingAnalysis() const { return _work->needing; }

QStringList BatchAnalysisRun::itemsWithoutOutcome() const {
    QStringList open;
    // Keeps the queue order. The const view lets the loop read the implicitly shared list without
    // detaching it.
    for (const QString& id : std::as_const(_work->needing))
        if (!_work->withOutcome.contains(id)) open.append(id);
    return open;
}

}  // namespace quillet
