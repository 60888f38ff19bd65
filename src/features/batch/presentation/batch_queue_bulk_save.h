#pragma once

#include "features/batch/domain/batch_image_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BatchQueueNotifier;
class ProviderContainer;

// Why the selection cannot be saved, and what would be saved.
struct BatchQueueSaveCheck {
    int stillAnalyzing = 0;  // pending or analyzing
    int failed = 0;
    int withoutAmount = 0;  // completed, but no amount above 0
    QList<BatchImageItem> itemsToSave;

    bool hasBlockers() const { return stillAnalyzing > 0 || failed > 0 || withoutAmount > 0; }
    // The candidates are the selected queue items, in queue order.
    static BatchQueueSaveCheck of(const QList<BatchImageItem>& queue, const QStringList& selectedIds);
};

struct BatchQueueSaveOutcome {
    QStringList processedIds;         // saved and gone from the queue
    std::optional<QString> failure;   // the error's text for the user
};

// Saves analysed queue items as expenses: shared-ledger items one by one
// as they come, then every personal item in one transaction whose pushes
// are awaited, then one synchronisation. An item whose expense was stored
// always leaves the queue, also when a later step fails, so that nothing is
// saved twice; the items of a failed personal insert stay queued.
class BatchQueueBulkSave {
public:
    BatchQueueBulkSave(ProviderContainer& container, std::shared_ptr<BatchQueueNotifier> queue);

    QCoro::Task<BatchQueueSaveOutcome> save(QList<BatchImageItem> items);

private:
    QCoro::Task<void> removeCommitted(QStringList committedIds);
    void removeImages(const QList<BatchImageItem>& items, const QStringList& processedIds,
                      const QList<BatchImageItem>& savedShared);

    ProviderContainer& _container;
    std::shared_ptr<BatchQueueNotifier> _queue;
};

}  // namespace quillet
