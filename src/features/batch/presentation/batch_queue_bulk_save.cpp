/*
 * Saves selected queue items as expenses and takes them off the queue. BatchQueueSaveCheck::of
 * first sorts the selection into items that can be saved and counts of those that cannot; save
 * then handles the savable ones. Shared expenses are saved one at a time inside the loop, while
 * personal ones are collected and inserted together after it. Images and queue entries go last,
 * once the expenses exist. If a step throws, only the items known to be saved leave the queue, and
 * the outcome carries the message.
 */
#include "features/batch/presentation/batch_queue_bulk_save.h"

#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "data/expense_database.h"
#include "features/batch/data/batch_queue_image_files.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/personal_queue_expense_builder.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/batch/domain/queue_save_category_resolver.h"
#include "features/batch/presentation/batch_queue_notifier.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "features/batch/presentation/shared_queue_save_flow.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_store_category_history.h"
#include "features/sync/presentation/sync_view_model.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

#include <QSet>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kBulkSaveTag = QStringLiteral("BatchQueue");

// Also guarantees that parsedData is present, which save relies on when it dereferences it.
bool hasAmount(const BatchImageItem& item) { return item.parsedData && item.parsedData->amount > 0; }

// Needs a non-null exception, since rethrowing a null one is undefined; save calls it only once a
// failure has been caught.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SharedQueueSaveError& shared) {
        return shared.message();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// Walks the queue rather than the selection, so itemsToSave keeps the queue's order and a selected
// id no longer in the queue is passed over without being counted.
BatchQueueSaveCheck BatchQueueSaveCheck::of(const QList<BatchImageItem>& queue, const QStringList& selectedIds) {
    BatchQueueSaveCheck check;
    for (const BatchImageItem& item : queue) {
        if (!selectedIds.contains(item.id)) continue;
        switch (item.status) {
            case BatchImageStatus::pending:
            case BatchImageStatus::analyzing: ++check.stillAnalyzing; break;
            case BatchImageStatus::failed: ++check.failed; break;
            case BatchImageStatus::completed:
                if (hasAmount(item)) check.itemsToSave.append(item);
                else ++check.withoutAmount;
                break;
        }
    }
    return check;
}

BatchQueueBulkSave::BatchQueueBulkSave(ProviderContainer& container, std::shared_ptr<BatchQueueNotifier> queue)
    : _container(container), _queue(std::move(queue)) {}

// The items are taken by value because the coroutine outlives the call expression: its own copy
// stays valid across the suspensions below.
QCoro::Task<BatchQueueSaveOutcome> BatchQueueBulkSave::save(QList<BatchImageItem> items) {
    BatchQueueSaveOutcome outcome;
    // Runs behind outcome.processedIds: an id enters here only when its expense has been stored,
    // whereas processedIds also holds personal items still waiting for the insert.
    QStringList committed;
    QStringList personalIds;
    QList<BatchImageItem> savedShared;
    // Kept for after the try block, because a co_await is not allowed inside a catch handler and
    // the clean-up has to await.
    std::exception_ptr failure;
    try {
        const AppLanguage language = currentLanguage();
        const QString missingStore = batch_queue_text::noStoreName.in(language);
        const std::shared_ptr<CategoryCorrectionService> correction = _container.read(categoryCorrectionServiceProvider);
        const std::shared_ptr<SharedQueueSavePorts> sharedPorts = _container.read(sharedQueueSavePortsProvider);
        QList<Expense> expenses;
        for (const BatchImageItem& item : items) {
            const ParsedExpenseData& parsed = *item.parsedData;
            const qint64 timestamp = resolveQueueExpenseTimestamp(item.capturedAt, parsed.date, parsed.time);
            if (parsed.isSharedLedger()) {
                // Stored as soon as this returns, so the item counts as committed even if a later
                // one fails.
                co_await SharedQueueSaveFlow::save(timestamp, item, language, missingStore, parsed, *sharedPorts);
                outcome.processedIds.append(item.id);
                committed.append(item.id);
                savedShared.append(item);
            } else {
                const QString candidate = QueueSaveCategoryResolver::parsedCandidateId(parsed);
                const QueueSaveCategoryResolution resolution =
                    QueueSaveCategoryResolver::resolve(candidate, *correction, item.aiCategoryId, parsed.store, item.isUserEdited);
                expenses.append(PersonalQueueExpenseBuilder::build(resolution.aiSuggestedCategoryId, resolution.categoryId,
                                                                   timestamp, missingStore, item.imagePath,
                                                                   Instant::fromDateTime(Clock::current().now()),
                                                                   item.ocrText, parsed));
                // Provisional until the insert below succeeds; personalIds remembers which ids to
                // commit then.
                outcome.processedIds.append(item.id);
                personalIds.append(item.id);
            }
            AiRecognitionQualityLogger::logUserDecision(QStringLiteral("desktop_bulk_save"),
                                                        item.isUserEdited ? QStringLiteral("saved_after_edit")
                                                                          : QStringLiteral("saved_as_is"),
                                                        item);
        }
        if (!expenses.isEmpty()) {
            ExpenseDataSource expenseStore;
            const ExpenseDataSource::InsertAllOptions awaitPushes{.awaitSyncPush = true};
            co_await expenseStore.insertAll(std::move(expenses), awaitPushes);
            // Placed between the insert and the sync: if the insert throws, the personal items
            // stay queued, and if the sync throws, they still count as saved and are not offered
            // for saving again.
            committed.append(personalIds);
            const std::shared_ptr<SyncViewModel> sync = _container.read(syncViewModelProvider);
            co_await sync->syncNow();
        }
        // Has to follow the insert, because removeImages consults the database for receipts that
        // are in use.
        removeImages(items, outcome.processedIds, savedShared);
        co_await _queue->removeItems(outcome.processedIds);
        notifyExpenseDataChanged(_container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return outcome;

    log::warning(kBulkSaveTag, QStringLiteral("Bulk save failed: ") + messageOf(failure));
    // Suppose shared A succeeds, personal B is collected and shared C throws: committed holds A
    // alone, so A leaves the queue while B and C stay, and the outcome reports just A as
    // processed.
    co_await removeCommitted(committed);
    outcome.processedIds = committed;
    outcome.failure = messageOf(failure);
    co_return outcome;
}

// Swallows its own errors, so that the caller still reports the failure that stopped the save and
// not one from the clean-up.
QCoro::Task<void> BatchQueueBulkSave::removeCommitted(QStringList committedIds) {
    if (committedIds.isEmpty()) co_return;
    try {
        co_await _queue->removeItems(std::move(committedIds));
        notifyExpenseDataChanged(_container);
    } catch (...) {
        log::warning(kBulkSaveTag, QStringLiteral("Clean-up after a failed bulk save failed"));
    }
}

void BatchQueueBulkSave::removeImages(const QList<BatchImageItem>& items, const QStringList& processedIds,
                                      const QList<BatchImageItem>& savedShared) {
    // What still names a file: the items that stay queued, and the shared
    // expenses just saved, whose images are uploaded later. A personal
    // expense just saved names its receipt in the database, which the
    // removal reads.
    QList<BatchImageItem> stillNaming = savedShared;
    // The queue has not been trimmed yet when this runs, so the processed items are filtered out
    // here; otherwise each would count as still naming its own image.
    const QSet<QString> processed(processedIds.begin(), processedIds.end());
    for (const BatchImageItem& queued : _queue->state())
        if (!processed.contains(queued.id)) stillNaming.append(queued);
    // The shared pointer is held for the whole loop because the removal receives only the raw
    // pointer.
    const std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    for (const BatchImageItem& item : items) {
        bool savedToShared = false;
        for (const BatchImageItem& shared : savedShared) savedToShared = savedToShared || shared.id == item.id;
        // Skipped outright, as the upload still needs the file. For the rest, stillNaming protects
        // an image that another item shares.
        if (savedToShared) continue;
        BatchQueueImageFiles::removeUnlessNamed(item, stillNaming, database.get());
    }
}

}  // namespace quillet
