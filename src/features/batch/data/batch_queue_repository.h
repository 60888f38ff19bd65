#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "platform/state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcorotask.h>

namespace quillet {

class ExpenseDatabase;

// Writes every change of the receipt batch queue into `batch_receipt_queue`.
// The queue lives in memory; nothing reads the rows back into items (the
// expense store only reads their image paths to keep receipt files). Catches
// nothing: a failed write raises to the caller. Batches are all or nothing.
class BatchQueueRepository {
public:
    explicit BatchQueueRepository(ExpenseDatabase& database);
    // The writes are virtual so that a test can hold one back or fail it
    // while the queue waits on it.
    virtual ~BatchQueueRepository() = default;

    // One plain insert per item in list order, in one transaction: an id that
    // already has a row stores none of them.
    virtual QCoro::Task<void> insertAll(QList<BatchImageItem> items);
    // The item's whole row, `created_at` stamped again; an id without a row
    // changes nothing.
    virtual QCoro::Task<void> update(BatchImageItem item);
    virtual QCoro::Task<void> deleteItem(QString id);
    // One transaction for all; none for an empty list.
    virtual QCoro::Task<void> deleteAll(QStringList ids);

    // The 29 columns of a row, in the order rowValues gives them.
    static const QStringList& columns();
    // The stored form of an item, written at `writtenAtMs`.
    static QVariantList rowValues(const BatchImageItem& item, qint64 writtenAtMs);

private:
    ExpenseDatabase& _database;
};

// The one repository over ExpenseDatabase, kept for the whole run.
extern const Provider<BatchQueueRepository> batchQueueRepositoryProvider;

}  // namespace quillet
