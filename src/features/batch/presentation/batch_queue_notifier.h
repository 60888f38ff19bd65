#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "platform/state/provider.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BatchQueueRepository;

// The receipt batch queue the queue page shows: the items in the order they
// were added. Every change replaces the list as a whole, announces it, and
// is then written through to `batch_receipt_queue`; the table is never read
// back, so each run of the application starts with an empty queue.
//
// An analysed item is compared with the other completed items, and two
// captures of one payment are merged: the earlier item survives with the
// later capture as a linked source. Merges run one at a time; a match check
// that arrives meanwhile waits and runs when the merge ends.
//
// Write errors of the repository reach the caller after the list was
// already changed and announced.
class BatchQueueNotifier : public QObject {
    Q_OBJECT
public:
    explicit BatchQueueNotifier(std::shared_ptr<BatchQueueRepository> repository, QObject* parent = nullptr);
    ~BatchQueueNotifier() override;

    const QList<BatchImageItem>& state() const { return _state; }
    std::optional<BatchImageItem> itemById(const QString& id) const;
    bool isMergeInProgress() const { return _mergeInProgress; }

    QCoro::Task<void> addItems(QList<BatchImageItem> items);
    // Replaces the item of the same id; an id no longer queued changes nothing.
    QCoro::Task<void> updateItem(BatchImageItem item);
    QCoro::Task<void> removeItem(QString id);
    QCoro::Task<void> removeItems(QStringList ids);
    // Stores an analysed item, then merges it into a queued item that is the
    // same payment, if there is one.
    QCoro::Task<void> updateItemAndCheckMatching(BatchImageItem item);

Q_SIGNALS:
    void stateChanged();

private:
    void publish(QList<BatchImageItem> items);
    void deferMatchCheck(const QString& id);
    QCoro::Task<void> checkMatchForItem(BatchImageItem item);
    QCoro::Task<void> runMatchLoop(BatchImageItem item);
    QCoro::Task<void> processPendingMatchChecks();
    QCoro::Task<void> mergeItems(BatchImageItem existing, BatchImageItem incoming);
    QCoro::Task<void> foldInto(BatchImageItem existing, BatchImageItem incoming);

    std::shared_ptr<BatchQueueRepository> _repository;
    QList<BatchImageItem> _state;
    bool _mergeInProgress = false;
    QStringList _deferredMatchChecks;  // in arrival order, each id once
};

// The one queue, kept for the life of the application: a page that opens
// again finds the items it left.
extern const Provider<BatchQueueNotifier> batchQueueProvider;

}  // namespace quillet
