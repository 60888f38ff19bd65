/*
 * Drives the queue page: it adds images, starts their analysis, keeps selection and preview, and
 * passes edits, saves and deletes to the shared queue. Changes go to the queue notifier, whose
 * signal comes back through reconcile(), which adjusts the selection and may schedule an analysis.
 * Runs go one at a time from scheduleAutoAnalysis() over startAutoAnalysis() and applyResult() to
 * onRunFinished(), which looks for further waiting items. The queue outlives this object, so
 * coroutines hold their own pointer to it and test whether the controller still exists before
 * touching members after a wait.
 */
#include "features/batch/presentation/batch_queue_page_controller.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/utils/drop_image_file.h"
#include "data/expense_database.h"
#include "features/batch/data/batch_queue_image_files.h"
#include "features/batch/domain/ai_original_snapshot.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/batch_analysis_run.h"
#include "features/batch/domain/batch_analysis_service.h"
#include "features/batch/domain/parsed_date_fallback.h"
#include "features/batch/presentation/batch_queue_notifier.h"
#include "features/batch/presentation/batch_queue_texts.h"
#include "features/receipt/data/image_storage_service.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>
#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <vector>

namespace quillet {

namespace {

const QString kBatchQueuePageControllerTag = QStringLiteral("BatchQueue");
const QString kScreen = QStringLiteral("desktop_batch_queue");

// A pending item that was given data by hand through applyQueueEdit() no longer waits, so an
// analysis does not overwrite the edit.
bool isWaiting(const BatchImageItem& item) { return item.status == BatchImageStatus::pending && !item.parsedData; }

// "<id>_<n>": the further payments of one image.
bool hasPaymentIndexEnding(const QString& id) {
    // This ending alone proves little, as the ids made in copyAndAddFiles() also end in an
    // underscore and digits; addFurtherPayment() therefore checks the source id too.
    static const QRegularExpression ending(QStringLiteral("_-?\\d+$"));
    return ending.match(id).hasMatch();
}

// Stores an analysed item and has it matched. If that throws, the item is written once more
// without matching, carrying the data as the analysis returned it, before the date was filled in.
// Both arguments are owned by the coroutine, so it can finish after the page has closed.
QCoro::Task<void> applyAnalysedItem(std::shared_ptr<BatchQueueNotifier> queue, BatchImageItem item,
                                    std::shared_ptr<const ParsedExpenseData> parsedAsRead) {
    // The retry waits until after the handler, because co_await is not allowed inside a catch
    // block.
    bool matchingFailed = false;
    try {
        co_await queue->updateItemAndCheckMatching(item);
    } catch (const std::exception& error) {
        log::warning(kBatchQueuePageControllerTag, QStringLiteral("Applying an analysis result failed: ") + QString::fromUtf8(error.what()));
        matchingFailed = true;
    }
    if (!matchingFailed) co_return;
    item.parsedData = std::move(parsedAsRead);
    co_await queue->updateItem(std::move(item));
}

// The order matters: updateItemAndCheckMatching() ignores an item whose id is not in the queue
// yet.
QCoro::Task<void> addAndMatch(std::shared_ptr<BatchQueueNotifier> queue, BatchImageItem item) {
    QList<BatchImageItem> one{item};
    co_await queue->addItems(std::move(one));
    co_await queue->updateItemAndCheckMatching(std::move(item));
}

}  // namespace

BatchQueuePageController::BatchQueuePageController(ProviderContainer& container, Options options, QObject* parent)
    : QObject(parent), _container(container), _options(std::move(options)), _queue(container.read(batchQueueProvider)) {
    // Options left empty get the real services. The default factory keeps a reference to the
    // container, which must outlive this controller.
    if (!_options.copyImage) _options.copyImage = [](QString path) { return ImageStorageService::copyImage(std::move(path)); };
    if (!_options.analysisService)
        _options.analysisService = [&container] { return BatchAnalysisService::create(container); };
    connect(_queue.get(), &BatchQueueNotifier::stateChanged, this, &BatchQueuePageController::reconcile);
}

BatchQueuePageController::~BatchQueuePageController() {
    // Cut first, because handing items back below changes the queue, and its signal must not reach
    // reconcile() during destruction.
    disconnect(_queue.get(), nullptr, this, nullptr);
    if (_run) {
        // Stopped before its items go back to pending. Otherwise they would stay marked as
        // analyzing in a queue that outlives the page, and no later run would pick them up.
        _run->cancel();
        returnUnreadItemsToPending();
    }
}

// Needs _runItemIds and _runOutcomeIds of the run that ended, so callers clear them only
// afterwards. Items with an outcome, deleted items and items whose status has since changed are
// left alone.
void BatchQueuePageController::returnUnreadItemsToPending() {
    for (const QString& id : std::as_const(_runItemIds)) {
        if (_runOutcomeIds.contains(id)) continue;
        const std::optional<BatchImageItem> item = _queue->itemById(id);
        if (!item || item->status != BatchImageStatus::analyzing) continue;
        fireAndForget(_queue->updateItem(item->copyWith({.status = BatchImageStatus::pending})), kBatchQueuePageControllerTag);
    }
}

const QList<BatchImageItem>& BatchQueuePageController::items() const { return _queue->state(); }

void BatchQueuePageController::open() {
    const QList<BatchImageItem>& queue = items();
    // Set before anything is scheduled, so that reconcile() measures growth against the queue as
    // it was when the page opened.
    _lastItemCount = int(queue.size());
    int pending = 0;
    int analyzing = 0;
    int reviewReady = 0;
    for (const BatchImageItem& item : queue) {
        if (isWaiting(item)) ++pending;
        if (item.status == BatchImageStatus::analyzing) ++analyzing;
        // The counts can overlap: an item being analysed that already has data is counted both as
        // analyzing and as ready.
        if (item.status == BatchImageStatus::completed || item.parsedData) ++reviewReady;
    }
    AnalyticsService::instance().logBatchQueueViewed(pending, analyzing, reviewReady);
    for (const BatchImageItem& item : queue) {
        if (!_selectedIds.contains(item.id)) _selectedIds.append(item.id);
        // Marking the items as known keeps reconcile() from selecting them again after the user
        // has unticked them.
        _knownIds.insert(item.id);
    }
    emit changed();
    scheduleAutoAnalysis();
}

// Runs on each change of the queue, including those this controller makes itself. It brings
// selection and known ids in line with the list.
void BatchQueuePageController::reconcile() {
    const QList<BatchImageItem>& queue = items();
    QSet<QString> ids;
    for (const BatchImageItem& item : queue) ids.insert(item.id);
    // Removed, saved or merged items leave the selection.
    _selectedIds.removeIf([&](const QString& id) {
        if (ids.contains(id)) return false;
        // Forgotten as well, so that an id that comes back later counts as new and arrives
        // selected.
        _knownIds.remove(id);
        return true;
    });
    // New items arrive selected, once: unticking one later sticks.
    bool added = false;
    for (const BatchImageItem& item : queue) {
        if (_knownIds.contains(item.id)) continue;
        _knownIds.insert(item.id);
        _selectedIds.append(item.id);
        added = true;
    }
    // A queue that only shrank or had items updated asks for no analysis; going from 3 items to 5
    // does.
    if (added || _lastItemCount < queue.size()) scheduleAutoAnalysis();
    _lastItemCount = int(queue.size());
    emit changed();
}

// Looked up at each call, so a previewed item that has left the queue yields nothing even while
// its id is still remembered.
std::optional<BatchImageItem> BatchQueuePageController::previewItem() const {
    if (!_previewItemId) return std::nullopt;
    return _queue->itemById(*_previewItemId);
}

// Selected items that are still waiting or have failed are not counted.
int BatchQueuePageController::selectedCompletedCount() const {
    int count = 0;
    for (const BatchImageItem& item : items())
        if (item.status == BatchImageStatus::completed && _selectedIds.contains(item.id)) ++count;
    return count;
}

void BatchQueuePageController::preview(const QString& id) {
    _previewItemId = id;
    emit changed();
}

void BatchQueuePageController::toggleSelection(const QString& id) {
    // removeOne() returns false if the id was not selected, and then it is added: one call serves
    // both directions.
    if (!_selectedIds.removeOne(id)) _selectedIds.append(id);
    emit changed();
}

void BatchQueuePageController::selectAll() {
    for (const BatchImageItem& item : items())
        if (!_selectedIds.contains(item.id)) _selectedIds.append(item.id);
    emit changed();
}

// ---- adding ----

int BatchQueuePageController::room() const { return kMaxItems - int(items().size()) - _reservedRoom; }

QCoro::Task<void> BatchQueuePageController::addDroppedFiles(QStringList paths) {
    co_await addFiles(std::move(paths), QStringLiteral("drag_drop"));
}

// The dialog's filter can be typed over: picked files are checked as dropped
// ones are.
QCoro::Task<void> BatchQueuePageController::addPickedFiles(QStringList paths) {
    co_await addFiles(std::move(paths), QStringLiteral("file_picker"));
}

QCoro::Task<void> BatchQueuePageController::addFiles(QStringList paths, QString element) {
    // Nothing is awaited between this count and the reservation in copyAndAddFiles(), so two adds
    // cannot both claim the same free places.
    const int free = room();
    if (free <= 0) {
        emit message(batch_queue_text::limitReached.current());
        co_return;
    }
    QStringList kept;
    for (const QString& path : paths)
        if (isDropImagePath(path) && kept.size() < free) kept.append(path);
    if (kept.isEmpty()) co_return;
    AnalyticsService::instance().logUiClick(element, QStringLiteral("batch"), QStringLiteral("add_files"), kScreen);
    co_await copyAndAddFiles(std::move(kept));
}

QCoro::Task<void> BatchQueuePageController::copyAndAddFiles(QStringList paths) {
    // The room is taken now, so that an add that starts while this one copies
    // sees it as used and the queue never passes the limit.
    const int reserved = int(paths.size());
    _reservedRoom += reserved;
    // The page may close during any await below. What is needed until then, the queue and the copy
    // function, is therefore held in locals, and members are used again only after testing this
    // pointer.
    QPointer<BatchQueuePageController> self(this);
    const std::shared_ptr<BatchQueueNotifier> queue = _queue;
    const CopyImage copyImage = _options.copyImage;
    const qint64 startMicros = Clock::current().nowMicrosecondsSinceEpoch();
    int failures = 0;
    QList<BatchImageItem> added;
    for (int chunkStart = 0; chunkStart < paths.size(); chunkStart += kCopyChunkSize) {
        // Limits how many copies run at once: with a chunk size of 4, ten paths would go as 0 to
        // 3, 4 to 7 and 8 to 9.
        const int chunkEnd = std::min(int(paths.size()), chunkStart + kCopyChunkSize);
        // Started together; awaited in order.
        std::vector<QCoro::Task<Result<QString>>> copies;
        for (int i = chunkStart; i < chunkEnd; ++i) copies.push_back(copyImage(paths[i]));
        // A failed copy leaves an empty entry, so that position i - chunkStart still belongs to
        // path i.
        std::vector<std::optional<QString>> copied;
        for (QCoro::Task<Result<QString>>& copy : copies) {
            const Result<QString> outcome = co_await std::move(copy);
            if (outcome.isSuccess()) copied.push_back(outcome.value());
            else copied.push_back(std::nullopt);
        }
        // Taken once the chunk is copied, so its images share one capture time and stay in queue
        // order when sorted by day.
        const QDateTime capturedAt = Clock::current().now();
        for (int i = chunkStart; i < chunkEnd; ++i) {
            const std::optional<QString>& copy = copied[size_t(i - chunkStart)];
            if (!copy) {
                ++failures;
                continue;
            }
            BatchImageItem item;
            // The index runs over the whole list, not the chunk, so ids differ within one add even
            // if two files were copied to equal names; the start time tells separate adds apart.
            item.id = QStringLiteral("%1_%2_%3").arg(startMicros).arg(i).arg(QString::number(qulonglong(qHash(*copy))));
            item.imagePath = *copy;
            item.capturedAt = capturedAt;
            item.status = BatchImageStatus::pending;
            item.sourceType = PaymentSourceType::gallery;
            added.append(item);
        }
    }
    // The queue outlives the page: copies made before it closed are queued all the same.
    std::exception_ptr addFailure;
    if (!added.isEmpty()) {
        try {
            co_await queue->addItems(std::move(added));
        } catch (...) {
            // Held back so that the reserved room is released before the error goes on to the
            // caller.
            addFailure = std::current_exception();
        }
    }
    if (!self) {
        if (addFailure) std::rethrow_exception(addFailure);
        co_return;
    }
    // Given back only after addItems() has put the items in the list. For a moment they count
    // twice, which makes room() too small but never too large.
    _reservedRoom -= reserved;
    if (addFailure) std::rethrow_exception(addFailure);
    scheduleAutoAnalysis();
    if (failures > 0) emit message(batch_queue_text::copyFailures(failures));
}

// ---- analysis ----

void BatchQueuePageController::scheduleAutoAnalysis() {
    // A request during a run can be dropped, because onRunFinished() asks again once the run is
    // over.
    if (_autoAnalysisScheduled || _isAnalyzing) return;
    _autoAnalysisScheduled = true;
    // After the current event: several requests of one moment make one start.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _autoAnalysisScheduled = false;
            startAutoAnalysis();
        },
        Qt::QueuedConnection);
}

void BatchQueuePageController::startAutoAnalysis() {
    if (_isAnalyzing) return;
    QList<BatchImageItem> waiting;
    for (const BatchImageItem& item : items())
        if (isWaiting(item) && !_unreadableIds.contains(item.id)) waiting.append(item);
    if (waiting.isEmpty()) return;
    // Raised before the statuses change: each updateItem() below signals reconcile(), which could
    // otherwise schedule another start in the middle of this one.
    _isAnalyzing = true;
    emit changed();

    // Kept in a member so that the service is still alive after this method returns, while the run
    // goes on.
    _analysisService = _options.analysisService();
    _runItemIds.clear();
    _runOutcomeIds.clear();
    for (const BatchImageItem& item : waiting) {
        // Recorded before the update, so that the item can be handed back if the run ends without
        // an outcome for it.
        _runItemIds.append(item.id);
        fireAndForget(_queue->updateItem(item.copyWith({.status = BatchImageStatus::analyzing})), kBatchQueuePageControllerTag);
    }
    _run.reset();
    _run = _analysisService->analyzeImages(
        waiting, [this](const BatchAnalysisResult& result) { applyResult(result); }, [](const RateLimitExceededInfo&) {});
    // Connected before start(), so that a run that finishes immediately is noticed too.
    connect(_run.get(), &BatchAnalysisRun::finished, this, &BatchQueuePageController::onRunFinished);
    _run->start();
}

void BatchQueuePageController::onRunFinished() {
    // A run that ended without reading an item gives it back; it is not
    // taken again while the page stays, so that an unreadable item cannot
    // start run after run.
    for (const QString& id : std::as_const(_runItemIds))
        if (!_runOutcomeIds.contains(id)) _unreadableIds.insert(id);
    // Runs while _isAnalyzing is still true, so the status changes it causes do not schedule a new
    // run from within this method.
    returnUnreadItemsToPending();
    // Released after the signal that is being delivered.
    if (_run) _run.release()->deleteLater();
    _runItemIds.clear();
    _runOutcomeIds.clear();
    _isAnalyzing = false;
    emit changed();
    // Picks up items that were added while the run was busy. If none are waiting,
    // startAutoAnalysis() returns at once and the cycle ends.
    scheduleAutoAnalysis();
}

void BatchQueuePageController::applyResult(const BatchAnalysisResult& result) {
    // Outcomes are kept under the id of the item that was sent: a result "a_2" with source "a"
    // marks "a" as read, so it is not handed back as unread.
    _runOutcomeIds.insert(result.sourceItemId.isEmpty() ? result.itemId : result.sourceItemId);
    const std::optional<BatchImageItem> item = _queue->itemById(result.itemId);
    // Either a further payment found in one image or the result of an item deleted meanwhile;
    // addFurtherPayment() tells them apart.
    if (!item) {
        addFurtherPayment(result);
        return;
    }
    if (result.isNonPayment) {
        // This copy exists only for the log entry, which should show the reason and the text; the
        // queued item itself is removed without being marked as failed.
        BatchImageItem discarded =
            item->copyWith({.status = BatchImageStatus::failed, .ocrText = result.ocrText, .errorMessage = QStringLiteral("AI_NON_PAYMENT")});
        AiRecognitionQualityLogger::logUserDecision(QStringLiteral("ai_analysis"), QStringLiteral("auto_discarded"), discarded);
        fireAndForget(_queue->removeItem(item->id), kBatchQueuePageControllerTag);
        return;
    }
    std::shared_ptr<const ParsedExpenseData> parsed;
    // Without parsed data the pointer stays null, which later makes updateItemAndCheckMatching()
    // store the item and skip the matching.
    if (result.parsedData) {
        parsed = fillParsedDateFromCapturedAt(result.parsedData, item->capturedAt,
                                              item->sourceType == PaymentSourceType::autoNotification,
                                              result.ocrText ? result.ocrText : item->ocrText);
    }
    BatchImageItem analysed = item->copyWith({.status = result.success ? BatchImageStatus::completed : BatchImageStatus::failed,
                                              .parsedData = parsed,
                                              .ocrText = result.ocrText,
                                              .errorMessage = result.errorMessage,
                                              .isRateLimited = result.isRateLimited,
                                              .isServerBusy = false});
    // The unfilled data goes along as the fallback in case storing or matching the filled version
    // throws.
    fireAndForget(applyAnalysedItem(_queue, std::move(analysed), result.parsedData), kBatchQueuePageControllerTag);
}

void BatchQueuePageController::addFurtherPayment(const BatchAnalysisResult& result) {
    // Only a further payment of an item this run read and that is still
    // queued: the result of an item deleted meanwhile is dropped, so a
    // delete sticks.
    if (!result.success || !result.parsedData || !hasPaymentIndexEnding(result.itemId)) return;
    // The source must be a different item from the run in progress; a result that names itself or
    // no source is the late answer for a removed item.
    if (result.sourceItemId.isEmpty() || result.sourceItemId == result.itemId || !_runItemIds.contains(result.sourceItemId)) return;
    const std::optional<BatchImageItem> base = _queue->itemById(result.sourceItemId);
    if (!base) return;
    BatchImageItem item;
    item.id = result.itemId;
    item.imagePath = result.imagePath;
    // Capture time, source type and app name come from the base item, so the new item is grouped
    // and matched like the image it was read from.
    item.capturedAt = base->capturedAt;
    item.status = BatchImageStatus::completed;
    item.parsedData = fillParsedDateFromCapturedAt(result.parsedData, base->capturedAt,
                                                   base->sourceType == PaymentSourceType::autoNotification,
                                                   result.ocrText ? result.ocrText : base->ocrText);
    item.ocrText = result.ocrText;
    item.sourceType = base->sourceType;
    item.notificationAppName = base->notificationAppName;
    fireAndForget(addAndMatch(_queue, std::move(item)), kBatchQueuePageControllerTag);
}

// ---- review ----

QVariantMap BatchQueuePageController::entryExtra(const BatchImageItem& item) {
    // Values the item lacks are left out, not inserted as null. The batchItemId put in here is the
    // key that applyQueueEdit() expects back with the result.
    QVariantMap extra;
    if (item.parsedData) extra.insert(QStringLiteral("parsedData"), QVariant::fromValue(*item.parsedData));
    if (item.imagePath) extra.insert(QStringLiteral("imagePath"), *item.imagePath);
    extra.insert(QStringLiteral("fromBatchQueue"), true);
    extra.insert(QStringLiteral("batchItemId"), item.id);
    extra.insert(QStringLiteral("capturedAt"), item.capturedAt);
    extra.insert(QStringLiteral("sourceType"), paymentSourceTypeName(item.sourceType));
    extra.insert(QStringLiteral("linkedSources"), LinkedSource::listToJson(item.linkedSources));
    if (item.ocrText) extra.insert(QStringLiteral("ocrText"), *item.ocrText);
    if (item.notificationAppName) extra.insert(QStringLiteral("notificationAppName"), *item.notificationAppName);
    extra.insert(QStringLiteral("queueEditMode"), true);
    return extra;
}

void BatchQueuePageController::applyQueueEdit(const BatchImageItem& opened, const QVariant& result) {
    const QVariantMap map = result.toMap();
    const QVariant id = map.value(QStringLiteral("batchItemId"));
    const QVariant updated = map.value(QStringLiteral("updatedData"));
    // A result without both entries, such as an empty one from a closed editor, changes nothing.
    // The types must fit exactly; no conversion is tried.
    if (id.metaType() != QMetaType::fromType<QString>() || updated.metaType() != QMetaType::fromType<ParsedExpenseData>()) return;
    // The queued version is preferred because a merge or an analysis may have changed the item
    // while the editor was open.
    const BatchImageItem current = _queue->itemById(id.toString()).value_or(opened);
    // Must happen before parsedData is replaced below, since afterwards the data as it was before
    // the edit is no longer on the item.
    const BatchImageItem preserved = AiOriginalSnapshot::preserve(current);
    auto corrected = std::make_shared<const ParsedExpenseData>(updated.value<ParsedExpenseData>());
    fireAndForget(_queue->updateItem(preserved.copyWith({.parsedData = corrected, .isUserEdited = true})), kBatchQueuePageControllerTag);
    AiDecisionDetails details;
    details.previousData = current.parsedData;
    details.updatedData = corrected;
    AiRecognitionQualityLogger::logUserDecision(QStringLiteral("desktop_queue_edit"), QStringLiteral("edited"), preserved, details);
}

// ---- saving ----

BatchQueueSaveCheck BatchQueuePageController::checkBulkSave() const { return BatchQueueSaveCheck::of(items(), _selectedIds); }

QCoro::Task<BatchQueueSaveOutcome> BatchQueuePageController::executeBulkSave(QList<BatchImageItem> items) {
    // Logged before saving, so it counts the items handed over, not those that were saved.
    AnalyticsService::instance().logBatchBulkSaved(int(items.size()));
    QPointer<BatchQueuePageController> self(this);
    BatchQueueBulkSave bulkSave(_container, _queue);
    BatchQueueSaveOutcome outcome = co_await bulkSave.save(std::move(items));
    // After a failure the preview and the rest of the selection stay, so the user can try again;
    // items that did leave the queue are taken out of the selection by reconcile().
    if (!self || outcome.failure) co_return outcome;
    for (const QString& id : std::as_const(outcome.processedIds)) _selectedIds.removeOne(id);
    _previewItemId.reset();
    emit changed();
    co_return outcome;
}

// ---- deleting ----

QList<BatchImageItem> BatchQueuePageController::itemsExcept(const QSet<QString>& ids) const {
    QList<BatchImageItem> rest;
    for (const BatchImageItem& item : items())
        if (!ids.contains(item.id)) rest.append(item);
    return rest;
}

void BatchQueuePageController::deleteItem(const BatchImageItem& item) {
    AiRecognitionQualityLogger::logUserDecision(QStringLiteral("desktop_single_delete"), QStringLiteral("deleted"), item);
    const std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    // The remaining items are passed along because several payments read from one image can name
    // the same file.
    BatchQueueImageFiles::removeUnlessNamed(item, itemsExcept({item.id}), database.get());
    fireAndForget(_queue->removeItem(item.id), kBatchQueuePageControllerTag);
    if (_previewItemId == item.id) {
        _previewItemId.reset();
        emit changed();
    }
}

void BatchQueuePageController::deleteSelected() {
    const QSet<QString> selected(_selectedIds.begin(), _selectedIds.end());
    // Worked out once without any of the selected items, so an image shared only by items that are
    // all being deleted is not held back by one of them.
    const QList<BatchImageItem> rest = itemsExcept(selected);
    const std::shared_ptr<Database> database = ExpenseDatabase::instance().openDatabase();
    for (const BatchImageItem& item : items()) {
        if (!selected.contains(item.id)) continue;
        AiRecognitionQualityLogger::logUserDecision(QStringLiteral("desktop_bulk_delete"), QStringLiteral("deleted"), item);
        BatchQueueImageFiles::removeUnlessNamed(item, rest, database.get());
    }
    // Emptied before removeItems() signals the change, so listeners do not see a selection of
    // items that are already gone.
    const QStringList ids = std::exchange(_selectedIds, {});
    _previewItemId.reset();
    fireAndForget(_queue->removeItems(ids), kBatchQueuePageControllerTag);
    emit changed();
}

}  // namespace quillet
