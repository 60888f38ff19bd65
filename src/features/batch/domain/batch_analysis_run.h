#pragma once

#include "features/batch/domain/batch_analysis_result.h"
#include "features/batch/domain/batch_image_item.h"
#include "services/api_error.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace quillet {

class GeminiService;

// One analysis run over the queue items that wait for it. Images are read
// one after another; texts go out in at most two batches (notifications,
// everything else) sent together. Each outcome is handed to the item
// callback at once, in order; `progress` fires before each image, before
// the text batches and once at the end, then `finished`.
//
// A run can be cancelled from outside while it waits on a reply: it then
// hands on nothing more, sends no further request, and stops at its next
// step. `itemsWithoutOutcome` tells which items it leaves unread.
class BatchAnalysisRun : public QObject {
    Q_OBJECT
public:
    using ItemCallback = std::function<void(const BatchAnalysisResult&)>;
    using RateLimitCallback = std::function<void(const RateLimitExceededInfo&)>;

    BatchAnalysisRun(std::shared_ptr<GeminiService> gemini, QList<BatchImageItem> items, ItemCallback onItemComplete,
                     RateLimitCallback onRateLimitExceeded, QObject* parent = nullptr);
    // Destroying a run cancels it.
    ~BatchAnalysisRun() override;

    // Begins the work; a second call does nothing.
    void start();
    // No callback runs after this returns.
    void cancel();
    bool isCancelled() const;
    bool isFinished() const;

    // The items that need analysis (pending, not yet parsed), in input order.
    QStringList itemsNeedingAnalysis() const;
    // Those of them that have had no outcome (so far; after a cancel, ever).
    QStringList itemsWithoutOutcome() const;

    struct Work;

Q_SIGNALS:
    void progress();
    void finished();

private:
    std::shared_ptr<Work> _work;
};

}  // namespace quillet
