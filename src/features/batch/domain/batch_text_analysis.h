#pragma once

#include "features/batch/domain/batch_analysis_result.h"
#include "features/batch/domain/batch_image_item.h"
#include "services/api_error.h"
#include "services/batch_response.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class GeminiService;

// The text step of an analysis run: queue items that hold a captured text
// and no image, sent in at most two batches started together, one for
// payment notifications and one for every other text. A notification's
// reading passes the payment guard before it is accepted; one the AI found
// nothing in is kept for a new try only when it still looks like a payment.
class BatchTextAnalysis {
public:
    // Hands one outcome on; false once the run no longer takes any.
    using Deliver = std::function<bool(const BatchAnalysisResult&)>;
    using RateLimit = std::function<void(const RateLimitExceededInfo&)>;

    BatchTextAnalysis(std::shared_ptr<GeminiService> gemini, QList<BatchImageItem> items, Deliver deliver, RateLimit onRateLimit);

    // Sends the batches and hands on every outcome. An error of a whole batch
    // fails the texts that have no outcome yet. False when the run was
    // cancelled meanwhile.
    QCoro::Task<bool> run(std::function<bool()> isCancelled);

private:
    struct Entry {
        BatchImageItem item;
        QString text;
        bool isNotification = false;
    };

    void handleReplies(const QList<BatchResponse>& replies);
    void handleReplyItem(const Entry& entry, const BatchResultItem<QList<ParsedPaymentData>>& reply);
    void acceptPayments(const Entry& entry, const QList<ParsedPaymentData>& payments);
    void discard(const Entry& entry, const QString& outcome, const std::optional<QString>& errorCode, bool aiReturnedEmpty,
                 const std::shared_ptr<const ParsedExpenseData>& parsed);
    void fail(const Entry& entry, const std::optional<QString>& storedText, bool isRateLimited, const QString& outcome,
              const std::optional<QString>& errorCode, bool aiReturnedEmpty);
    void failUnanswered(const std::exception_ptr& error);
    bool deliver(const BatchAnalysisResult& result);

    std::shared_ptr<GeminiService> _gemini;
    QList<Entry> _entries;  // in input order
    QHash<QString, qsizetype> _entryIndex;
    Deliver _deliver;
    RateLimit _onRateLimit;
    QSet<QString> _answered;
    int _completed = 0;
    int _failed = 0;
};

}  // namespace quillet
