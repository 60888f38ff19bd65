/*
 * Holds the batch queue in memory, writes its changes through to the repository and merges
 * captures of the same payment. A change goes through publish(), which swaps the list and emits
 * the signal, and only then is the write awaited. An analysed item enters at
 * updateItemAndCheckMatching(), which stores it and hands it to runMatchLoop(); a match leads on
 * to mergeItems() and foldInto(). _mergeInProgress lets one merge run at a time, and ids that
 * arrive meanwhile wait in _deferredMatchChecks until the merge ends. The list may change during a
 * co_await, so a snapshot taken before one must not be published after it.
 */
#include "features/batch/presentation/batch_queue_notifier.h"

#include "base/log.h"
#include "base/result.h"
#include "features/batch/data/batch_queue_repository.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/cross_app_classifier.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/batch/domain/transaction_matching_service.h"
#include "features/receipt/data/receipt_image_files.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "services/pii_pseudonymizer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace quillet {

namespace {

constexpr auto kBatchQueueNotifierTag = u"BatchQueue";
// The limit itself still counts as inside the window: captures exactly 20 seconds apart are
// compared without further evidence.
constexpr qint64 kCrossAppCaptureWindowSeconds = 20;

void logLine(const QString& message) { log::info(kBatchQueueNotifierTag, message); }

// Fifteen significant digits keep usual amounts out of exponent form: 12345678 is logged as such,
// not as 1.23457e+07.
QString amountText(const ParsedExpenseData* data) {
    return data ? QString::number(data->amount, 'g', 15) : QStringLiteral("null");
}

// Matching ignores fractions: 4500.2 and 4500.9 both become 4500.
qint64 wholeAmount(double amount) { return qint64(std::trunc(amount)); }

qint64 captureDistanceMs(const BatchImageItem& a, const BatchImageItem& b) {
    return std::llabs(a.capturedAt.toMSecsSinceEpoch() - b.capturedAt.toMSecsSinceEpoch());
}

bool isNonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// "both_null", "one_null", "both_match" or "diff"; an empty text counts as missing.
QString classifyFieldMatch(const std::optional<QString>& a, const std::optional<QString>& b) {
    const bool hasA = isNonEmpty(a);
    const bool hasB = isNonEmpty(b);
    if (!hasA && !hasB) return QStringLiteral("both_null");
    if (!hasA || !hasB) return QStringLiteral("one_null");
    return *a == *b ? QStringLiteral("both_match") : QStringLiteral("diff");
}

// Looks at the group's own app and at the apps of the captures already merged into it. An item
// without an app name is never taken for the same app.
bool notificationGroupContainsSameApp(const BatchImageItem& group, const BatchImageItem& item) {
    if (!isNonEmpty(item.notificationAppName)) return false;
    const QString& app = *item.notificationAppName;
    if (group.notificationAppName == app) return true;
    for (const LinkedSource& source : group.linkedSources)
        if (source.appName == app) return true;
    return false;
}

// Lower case without white space and without anything but ASCII word
// characters and Hangul syllables; none when nothing is left.
std::optional<QString> normalizeStoreForStrictGate(const QString& store) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_가-힣]"));
    if (store.isEmpty()) return std::nullopt;
    QString normalized = store.toLower();
    normalized.remove(whiteSpace);
    normalized.remove(other);
    if (normalized.isEmpty()) return std::nullopt;
    return normalized;
}

// Both items must have parsedData. Two stores that normalise to nothing do not count as equal,
// because that would make a missing name look like evidence.
bool hasSameNormalizedStore(const BatchImageItem& item, const BatchImageItem& other) {
    const std::optional<QString> mine = normalizeStoreForStrictGate(item.parsedData->store);
    return mine && mine == normalizeStoreForStrictGate(other.parsedData->store);
}

// Local time, since the result is compared with the time of day read from a capture: 13:20:45
// gives 13 * 60 + 20 = 800, seconds dropped.
int capturedMinutesOfDay(const QDateTime& time) {
    const QTime local = time.toLocalTime().time();
    return local.hour() * 60 + local.minute();
}

// The same minute of the day, also across midnight.
bool isMinuteWithin(int a, int b) {
    int difference = std::abs(a - b);
    if (difference > 720) difference = 1440 - difference;
    return difference == 0;
}

// Two notifications of different apps captured further apart than the
// window are compared only when their store and minute say they are one
// payment.
bool hasCrossAppTransactionTimeEvidence(const BatchImageItem& item, const BatchImageItem& other) {
    if (!hasSameNormalizedStore(item, other)) return false;
    // A parsed time is preferred on both sides. If only one side has it, the other side's capture
    // minute stands in; if neither has, the capture times alone are no evidence, as they were
    // already found too far apart.
    const std::optional<int> mine = parseParsedTimeMinutes(item.parsedData->time);
    const std::optional<int> theirs = parseParsedTimeMinutes(other.parsedData->time);
    if (mine && theirs) return isMinuteWithin(*mine, *theirs);
    if (mine) return isMinuteWithin(*mine, capturedMinutesOfDay(other.capturedAt));
    if (theirs) return isMinuteWithin(*theirs, capturedMinutesOfDay(item.capturedAt));
    return false;
}

// True means that the pair is not even handed to the matching service. The rules apply only when
// both items are automatic notifications; a pair with a camera or gallery image goes on to the
// comparison.
bool shouldSkipAutoNotificationMatch(const BatchImageItem& item, const BatchImageItem& other, bool crossApp) {
    if (item.sourceType != PaymentSourceType::autoNotification || other.sourceType != PaymentSourceType::autoNotification)
        return false;
    // One app is taken to announce a payment once, so a second notification from an app already in
    // the group stays a separate item, even with equal amount and store.
    if (notificationGroupContainsSameApp(other, item)) {
        logLine(QStringLiteral("  SKIP auto-notification match: same app already in group"));
        return true;
    }
    if (!crossApp) return false;
    const qint64 seconds = captureDistanceMs(item, other) / 1000;
    // Compared in milliseconds, not in the whole seconds that are logged: a gap of 20,900 ms is
    // beyond the window although the log line shows 20s.
    if (captureDistanceMs(item, other) <= kCrossAppCaptureWindowSeconds * 1000) return false;
    if (hasCrossAppTransactionTimeEvidence(item, other)) return false;
    logLine(QStringLiteral("  SKIP auto-notification match: cross-app capturedAt diff %1s > %2s")
                .arg(seconds)
                .arg(kCrossAppCaptureWindowSeconds));
    return true;
}

std::optional<QString> nonEmptyText(const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); }

// Needs parsedData. The store name goes out only in pseudonymised form, and pairTraceId names the
// other item so that the two events of a pair can be joined.
void sendSuspicious(const BatchImageItem& item, const QString& anonymizedText, const QString& pairTraceId) {
    const ParsedExpenseData& data = *item.parsedData;
    SuspiciousNotificationEvent event;
    event.traceId = item.id;
    event.triggerReason = QStringLiteral("match_failure_same_amount");
    event.anonymizedText = anonymizedText;
    event.appName = item.notificationAppName;
    event.capturedAtMs = item.capturedAt.toMSecsSinceEpoch();
    event.aiParsedDate = nonEmptyText(data.date);
    event.aiParsedTime = data.time;
    if (!data.store.isEmpty()) event.aiStoreEncrypted = PiiPseudonymizer::pseudonymizeStore(data.store);
    event.aiCategory = data.category;
    event.pairTraceId = pairTraceId;
    AnalyticsService::instance().logSuspiciousNotification(event);
}

// Two captures with the same amount that still did not match: their texts
// (anonymised) tell the product team what the matching missed.
void logMatchFailureSuspicious(const BatchImageItem& item, const BatchImageItem& other) {
    // Whatever is thrown here ends here: these events are a side product, and an exception would
    // otherwise leave runMatchLoop() before the remaining candidates were compared.
    try {
        if (!isNonEmpty(item.ocrText) && !isNonEmpty(other.ocrText)) return;
        const QString mine = PiiPseudonymizer::anonymize(item.ocrText.value_or(QString()), item.parsedData->store);
        const QString theirs = PiiPseudonymizer::anonymize(other.ocrText.value_or(QString()), other.parsedData->store);
        // An empty text is not sent, and two identical texts are sent once, under the first item.
        if (!mine.isEmpty()) sendSuspicious(item, mine, other.id);
        if (!theirs.isEmpty() && theirs != mine) sendSuspicious(other, theirs, item.id);
    } catch (...) {
    }
}

// Reports each comparison that was made, matched or not; pairs skipped by
// shouldSkipAutoNotificationMatch() do not get here. The fields are classified again for the event
// and have no influence on the result.
void logMatchCheck(const BatchImageItem& item, const BatchImageItem& candidate, bool crossApp, bool amountMatch,
                   bool matched) {
    MatchCheckEvent event;
    event.traceId = item.id;
    event.isCrossApp = crossApp;
    event.amountMatch = amountMatch;
    event.dateMatch = classifyFieldMatch(item.parsedData->date, candidate.parsedData->date);
    event.timeMatch = classifyFieldMatch(item.parsedData->time, candidate.parsedData->time);
    event.storeCompared = !item.parsedData->store.isEmpty() && !candidate.parsedData->store.isEmpty();
    event.result = matched ? QStringLiteral("matched") : QStringLiteral("no_match");
    event.appName = item.notificationAppName;
    event.otherAppName = candidate.notificationAppName;
    AnalyticsService::instance().logMatchCheckPerformed(event);
}

std::shared_ptr<const ParsedExpenseData> mergeParsedData(const ParsedExpenseData& existing, const ParsedExpenseData& incoming) {
    // Starts as a copy of the existing data, so fields not named below, such as amount, date and
    // category, stay those of the surviving item.
    auto merged = std::make_shared<ParsedExpenseData>(existing);
    // Two captures of one payment: the longer store name is usually the
    // fuller one ("스타벅스 강남점" over "스타벅스").
    merged->store = incoming.store.size() > existing.store.size() ? incoming.store : existing.store;
    // An empty time counts as missing here, while for the next three fields presence decides: an
    // existing memo that is set but empty still wins over the incoming one.
    merged->time = isNonEmpty(existing.time) ? existing.time : incoming.time;
    merged->purchaseItems = existing.purchaseItems ? existing.purchaseItems : incoming.purchaseItems;
    merged->memo = existing.memo ? existing.memo : incoming.memo;
    merged->paymentMethodId = existing.paymentMethodId ? existing.paymentMethodId : incoming.paymentMethodId;
    merged->isExcludedFromBudget = false;
    // With this flag down, bothFallback in runMatchLoop() is false for later comparisons with the
    // merged item.
    merged->dateFromCapture = false;
    return merged;
}

// A camera capture is the queue's own copy; it goes once merged. Only a
// regular file inside the receipts folder is ever deleted.
void deleteCameraCapture(const BatchImageItem& item) {
    if (item.sourceType != PaymentSourceType::camera || !isNonEmpty(item.imagePath)) return;
    const std::optional<QString> managed = ReceiptImageFiles::existingFile(*item.imagePath);
    if (!managed) return;
    // Canonical paths resolve symbolic links and "..", so the file deleted is the one that
    // existingFile() accepted. The canonical path is empty if the file does not exist.
    const QString canonical = QFileInfo(*item.imagePath).canonicalFilePath();
    if (canonical.isEmpty() || QFileInfo(*managed).canonicalFilePath() != canonical) return;
    QFile::remove(canonical);
}

}  // namespace

BatchQueueNotifier::BatchQueueNotifier(std::shared_ptr<BatchQueueRepository> repository, QObject* parent)
    : QObject(parent), _repository(std::move(repository)) {}

BatchQueueNotifier::~BatchQueueNotifier() = default;

// Returns a copy, which stays valid when the list is replaced but does not follow later changes of
// the item.
std::optional<BatchImageItem> BatchQueueNotifier::itemById(const QString& id) const {
    for (const BatchImageItem& item : _state)
        if (item.id == id) return item;
    return std::nullopt;
}

void BatchQueueNotifier::publish(QList<BatchImageItem> items) {
    // The list is in place before the signal goes out, because directly connected slots run inside
    // the emit and read state().
    _state = std::move(items);
    emit stateChanged();
}

QCoro::Task<void> BatchQueueNotifier::addItems(QList<BatchImageItem> items) {
    QList<BatchImageItem> next = _state;
    // Appended as a copy, since the list itself is moved into the repository call afterwards.
    next.append(items);
    publish(std::move(next));
    co_await _repository->insertAll(std::move(items));
}

// For an id that is not queued the list keeps its content, yet the signal is still emitted and the
// repository is still called.
QCoro::Task<void> BatchQueueNotifier::updateItem(BatchImageItem item) {
    QList<BatchImageItem> next = _state;
    for (BatchImageItem& queued : next)
        if (queued.id == item.id) queued = item;
    publish(std::move(next));
    co_await _repository->update(std::move(item));
}

QCoro::Task<void> BatchQueueNotifier::removeItem(QString id) {
    QList<BatchImageItem> next = _state;
    next.removeIf([&](const BatchImageItem& item) { return item.id == id; });
    publish(std::move(next));
    co_await _repository->deleteItem(std::move(id));
}

// One signal and one repository call for the whole set, so listeners do not see the list shrink
// item by item.
QCoro::Task<void> BatchQueueNotifier::removeItems(QStringList ids) {
    QList<BatchImageItem> next = _state;
    next.removeIf([&](const BatchImageItem& item) { return ids.contains(item.id); });
    publish(std::move(next));
    co_await _repository->deleteAll(std::move(ids));
}

QCoro::Task<void> BatchQueueNotifier::updateItemAndCheckMatching(BatchImageItem item) {
    // Points into the object that item shares, so it must not be used once item has been moved
    // away below.
    const ParsedExpenseData* data = item.parsedData.get();
    logLine(QStringLiteral("updateItemAndCheckMatching: ") + item.id);
    logLine(QStringLiteral("  parsedData: amount=") + amountText(data) + QStringLiteral(", date=") +
            (data ? data->date : QStringLiteral("null")) + QStringLiteral(", store=") +
            (data ? data->store : QStringLiteral("null")));
    // The analysis may end after the user deleted the item; without this test the comparison could
    // merge a deleted item into a queued one.
    if (!itemById(item.id)) {
        logLine(QStringLiteral("  Item no longer in queue, skipping"));
        co_return;
    }
    // Stored before any matching, so that the analysis result is in the list even if the check is
    // put off or finds nothing.
    co_await updateItem(item);
    if (!item.parsedData) {
        logLine(QStringLiteral("  No parsedData, skipping match check"));
        co_return;
    }
    // Tested after the await above, because a merge can begin while the write is pending.
    if (_mergeInProgress) {
        logLine(QStringLiteral("  Merge in progress, queuing match check for later: ") + item.id);
        deferMatchCheck(item.id);
        co_return;
    }
    co_await runMatchLoop(std::move(item));
}

// An id is enough, since processPendingMatchChecks() looks the item up again. Deferring it twice
// would only repeat the same check.
void BatchQueueNotifier::deferMatchCheck(const QString& id) {
    if (!_deferredMatchChecks.contains(id)) _deferredMatchChecks.append(id);
}

// The entry for deferred checks: the item is already stored, so only the matching is done. A merge
// started since the check was deferred sends it back to the waiting list.
QCoro::Task<void> BatchQueueNotifier::checkMatchForItem(BatchImageItem item) {
    if (_mergeInProgress) {
        logLine(QStringLiteral("  Still merging, re-queuing: ") + item.id);
        deferMatchCheck(item.id);
        co_return;
    }
    co_await runMatchLoop(std::move(item));
}

// Expects an item with parsedData. It merges into at most one candidate and then ends, since the
// item is gone from the queue after a merge.
QCoro::Task<void> BatchQueueNotifier::runMatchLoop(BatchImageItem item) {
    // One pass over one snapshot: nothing below waits until a merge starts.
    QList<BatchImageItem> candidates;
    // Copies are collected, so the candidates outlive any replacement of _state. The item itself
    // is left out, or it would match its own stored copy.
    for (const BatchImageItem& queued : _state)
        if (queued.id != item.id && queued.status == BatchImageStatus::completed && queued.parsedData) candidates.append(queued);
    logLine(QStringLiteral("  Found %1 other completed items to check").arg(candidates.size()));

    // Refers into the item's data; the branches below that move the item away therefore return
    // without touching it again.
    const ParsedExpenseData& mine = *item.parsedData;
    std::optional<BatchImageItem> closestCrossApp;
    for (const BatchImageItem& candidate : candidates) {
        const ParsedExpenseData& theirs = *candidate.parsedData;
        logLine(QStringLiteral("  Checking match with ") + candidate.id + QStringLiteral(": amount=") + amountText(&theirs) +
                QStringLiteral(", date=") + theirs.date);
        const bool crossApp = CrossAppClassifier::isCrossAppPair(item, candidate);
        if (shouldSkipAutoNotificationMatch(item, candidate, crossApp)) continue;

        TransactionMatchingService::Pair pair;
        pair.amountA = wholeAmount(mine.amount);
        pair.amountB = wholeAmount(theirs.amount);
        // True only if neither date was read from the capture itself: two dates filled in from
        // capture times say less about the payment than two parsed ones.
        pair.bothFallback = mine.dateFromCapture && theirs.dateFromCapture;
        pair.dateA = mine.date;
        pair.dateB = theirs.date;
        pair.crossApp = crossApp;
        pair.storeA = mine.store;
        pair.storeB = theirs.store;
        pair.timeA = mine.time;
        pair.timeB = theirs.time;
        const bool matched = TransactionMatchingService::isMatch(pair);
        logLine(QStringLiteral("  Match result: %1 (crossApp=%2)").arg(matched ? "true" : "false", crossApp ? "true" : "false"));

        // Stricter than the matching, which sees whole amounts: 4500.2 and 4500.5 are both passed
        // as 4500 but do not count as equal here. Two zero amounts do not count either, so they
        // are not reported as a missed match.
        const bool amountMatch = mine.amount == theirs.amount && mine.amount > 0;
        logMatchCheck(item, candidate, crossApp, amountMatch, matched);
        if (!matched) {
            if (amountMatch) logMatchFailureSuspicious(item, candidate);
            continue;
        }
        // Outside cross-app pairs the first match in queue order is merged at once, even if a
        // cross-app match was noted earlier in the loop. Cross-app matches have to wait until all
        // candidates were seen.
        if (!crossApp) {
            logLine(QStringLiteral("  MERGING: ") + item.id + QStringLiteral(" into ") + candidate.id);
            co_await mergeItems(candidate, std::move(item));
            co_return;
        }
        // Notifications of two apps: the capture closest in time wins, the
        // earlier one on a tie.
        if (!closestCrossApp || captureDistanceMs(item, candidate) < captureDistanceMs(item, *closestCrossApp))
            closestCrossApp = candidate;
    }
    if (!closestCrossApp) {
        logLine(QStringLiteral("  No match found, item remains separate"));
        co_return;
    }
    logLine(QStringLiteral("  MERGING closest cross-app: ") + item.id + QStringLiteral(" into ") + closestCrossApp->id +
            QStringLiteral(" (diff=%1s)").arg(captureDistanceMs(item, *closestCrossApp) / 1000));
    co_await mergeItems(*closestCrossApp, std::move(item));
}

// The existing item survives and the incoming one is folded into it. A failure is rethrown to the
// caller, but only after the flag is down and the waiting checks have had their turn.
QCoro::Task<void> BatchQueueNotifier::mergeItems(BatchImageItem existing, BatchImageItem incoming) {
    // A second guard: both ways into runMatchLoop() have already tested the flag.
    if (_mergeInProgress) {
        logLine(QStringLiteral("_mergeItems SKIPPED (already merging)"));
        co_return;
    }
    _mergeInProgress = true;
    logLine(QStringLiteral("_mergeItems START"));
    logLine(QStringLiteral("  existing: ") + existing.id);
    logLine(QStringLiteral("  new: ") + incoming.id);
    logLine(QStringLiteral("  state before: %1 items").arg(_state.size()));

    // The flag comes down on every way out, a failed write included: were it
    // left up, every later match check would wait for a merge that never ends.
    std::exception_ptr failure;
    try {
        co_await foldInto(std::move(existing), std::move(incoming));
    } catch (...) {
        // Kept for later because co_await is not allowed inside a catch handler, and the waiting
        // checks still have to be awaited.
        failure = std::current_exception();
        logLine(QStringLiteral("_mergeItems FAILED: ") + describeException(failure));
    }
    // Must come before the pending checks: with the flag still up, checkMatchForItem() would put
    // each of them straight back on the list.
    _mergeInProgress = false;
    if (!failure) {
        co_await processPendingMatchChecks();
        co_return;
    }
    // The checks that waited for this merge still run; the merge's own error
    // is the one the caller hears about.
    try {
        co_await processPendingMatchChecks();
    } catch (...) {
        logLine(QStringLiteral("  Pending match checks failed: ") + describeException(std::current_exception()));
    }
    std::rethrow_exception(failure);
}

// Writes the survivor first and deletes the incoming item second. If the first write fails, the
// incoming item, its row and its image are still there; the reverse order could lose the capture
// altogether.
QCoro::Task<void> BatchQueueNotifier::foldInto(BatchImageItem existing, BatchImageItem incoming) {
    // Keeps what the incoming capture contributed as evidence, since its own queue entry is about
    // to go.
    LinkedSource source;
    source.sourceType = incoming.sourceType;
    source.imagePath = incoming.imagePath;
    source.ocrText = incoming.ocrText;
    source.appName = incoming.notificationAppName;
    source.capturedAt = incoming.capturedAt;
    source.addedAt = Clock::current().now();

    BatchImageItem survivor = existing;
    survivor.parsedData = mergeParsedData(*existing.parsedData, *incoming.parsedData);
    survivor.linkedSources.append(source);

    QList<BatchImageItem> next = _state;
    for (BatchImageItem& queued : next)
        if (queued.id == survivor.id) queued = survivor;
    publish(std::move(next));
    co_await _repository->update(survivor);
    logLine(QStringLiteral("  Updated existing item, state now: %1 items").arg(_state.size()));

    // Only now, after the survivor's write succeeded, may the image file go.
    deleteCameraCapture(incoming);

    // Read again, because items may have been added or removed during the await; publishing the
    // earlier copy would undo those changes.
    next = _state;
    next.removeIf([&](const BatchImageItem& item) { return item.id == incoming.id; });
    publish(std::move(next));
    co_await _repository->deleteItem(incoming.id);

    AiDecisionDetails details;
    // Counts captures, not links: a survivor with one linked source stands for 2.
    details.mergeCount = int(survivor.linkedSources.size()) + 1;
    AiRecognitionQualityLogger::logUserDecision(QStringLiteral("auto_match"), QStringLiteral("merged_duplicate"), incoming, details);
    logLine(QStringLiteral("  Deleted new item, state now: %1 items").arg(_state.size()));
    logLine(QStringLiteral("_mergeItems END"));
}

QCoro::Task<void> BatchQueueNotifier::processPendingMatchChecks() {
    if (_deferredMatchChecks.isEmpty()) co_return;
    logLine(QStringLiteral("Processing %1 pending match checks").arg(_deferredMatchChecks.size()));
    // The list is emptied before the loop. A check below may merge and so come back into this
    // method, and it must find only ids deferred since then, not those being worked through here.
    const QStringList ids = std::exchange(_deferredMatchChecks, {});
    for (const QString& id : ids) {
        // Looked up for each id in turn, since a check earlier in this loop may have merged this
        // very item away.
        const std::optional<BatchImageItem> item = itemById(id);
        if (!item) {
            logLine(QStringLiteral("  Item ") + id + QStringLiteral(" no longer exists, skipping"));
            continue;
        }
        if (item->status != BatchImageStatus::completed || !item->parsedData) {
            logLine(QStringLiteral("  Item ") + id + QStringLiteral(" not ready for matching, skipping"));
            continue;
        }
        logLine(QStringLiteral("  Re-checking match for ") + id);
        co_await checkMatchForItem(*item);
    }
}

const Provider<BatchQueueNotifier> batchQueueProvider{
    [](Ref& ref) { return std::make_shared<BatchQueueNotifier>(ref.read(batchQueueRepositoryProvider)); },
    QStringLiteral("batchQueueProvider")};

}  // namespace quillet
