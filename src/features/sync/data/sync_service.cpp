/*
 * Runs one synchronisation at a time and turns its outcome into a status, a result and a telemetry
 * record. Both operations have the same frame: guard closes the gate and checks the session, a run
 * method moves the data and sets the final status, then the caller ends the conflict cycle and the
 * operation. The status is itself the lock, together with the count of holds, so it must be set to
 * syncing before the first wait. This relies on calls coming from one thread, since neither is
 * protected by a mutex.
 */
#include "features/sync/data/sync_service.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/constants/network_messages.h"
#include "features/sync/data/expense_image_sync_service.h"
#include "features/sync/data/sync_push_service.h"
#include "features/sync/data/sync_repository.h"
#include "features/sync/domain/conflict_detector.h"
#include "features/sync/domain/sync_telemetry.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr auto kSyncServiceTag = u"SyncService";
constexpr auto kSyncServiceDiagTag = u"SyncDiag";

// Names for the diagnostic log only; telemetry is given its own spellings, sync_now and full_pull.
QString operationName(bool fullPull) { return fullPull ? QStringLiteral("fullPull") : QStringLiteral("syncNow"); }

}  // namespace

SyncService::SyncService(std::shared_ptr<SyncRepository> repository, std::shared_ptr<SyncPushService> pushService,
                         std::shared_ptr<ExpenseImageSyncService> images, QObject* parent)
    : QObject(parent), _repository(std::move(repository)), _pushService(std::move(pushService)), _images(std::move(images)) {
    // untilIdle receives statusChanged through a queued connection, which stores the argument in
    // an event and needs its meta-type for that.
    qRegisterMetaType<SyncStatus>();
}

SyncService::~SyncService() = default;

// The new value is stored before the signal goes out, so a directly connected slot sees it and may
// even start the next operation from inside the emit. Setting the same status again emits nothing.
void SyncService::setStatus(SyncStatus status) {
    if (_status == status) return;
    _status = status;
    emit statusChanged(status);
}

void SyncService::setSessionActive(bool active, std::optional<QString> userId) {
    if (_pushService) _pushService->setSessionActive(active, std::move(userId));
}

// Looks at the status only, not at the holds, so several holders can be let in together. When
// nothing runs it completes without suspending. The guarded pointer is tested first on each pass
// because the service may be destroyed during the wait.
QCoro::Task<void> SyncService::untilIdle() {
    QPointer<SyncService> self(this);
    while (self && self->_status == SyncStatus::syncing) {
        // Resumed on the next turn after a status change, never from inside
        // the emit, and then checked again: another caller may have started
        // an operation on that change.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> changed = promise->future();
        // Shared with the slot, which has to disconnect itself but is built before connect has
        // returned the connection.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(
            this, &SyncService::statusChanged, this,
            [promise, connection](SyncStatus) {
                QObject::disconnect(*connection);
                promise->finish();
            },
            Qt::QueuedConnection);
        co_await changed;
    }
}

// Yields a null pointer if the service went away during the wait. Copies of the returned pointer
// share a single hold, which ends when the last copy is released.
QCoro::Task<std::shared_ptr<void>> SyncService::holdWhenIdle() {
    QPointer<SyncService> self(this);
    co_await untilIdle();
    // Taken with no wait after the idle check: no operation starts between.
    if (!self) co_return std::shared_ptr<void>();
    // A count and not a flag: with two holds taken, releasing one leaves 1 and guard still
    // refuses.
    ++_holds;
    // Points at the service without owning it: letting go only ends the hold.
    co_return std::shared_ptr<void>(static_cast<void*>(this), [self](void*) {
        if (self) --self->_holds;
    });
}

// Must run before the status becomes syncing, or the log line would no longer show the state the
// operation started from.
int SyncService::beginOperation(const QString& name) {
    const int number = ++_operationCounter;
    _activeNumber = number;
    _activeName = name;
    _activeStopwatch.emplace();
    _activeStopwatch->start();
    log::info(kSyncServiceDiagTag, QStringLiteral("op#%1 %2 start previousState=%3").arg(number).arg(name, syncStatusText(_status)));
    return number;
}

void SyncService::finishOperation(int number, const QString& name) {
    // A listener may start operation 2 while operation 1 is still announcing its final status.
    // Operation 1 then finds 2 as the active number, logs an elapsed time of -1 and leaves the
    // fields of operation 2 alone.
    const bool current = _activeNumber == number;
    const qint64 elapsed = current && _activeStopwatch ? _activeStopwatch->elapsed() : -1;
    log::info(kSyncServiceDiagTag, QStringLiteral("op#%1 %2 finish elapsed=%3ms finalState=%4 active=%5")
                            .arg(number)
                            .arg(name)
                            .arg(elapsed)
                            .arg(syncStatusText(_status), activeOperationLabel()));
    if (current) {
        _activeNumber.reset();
        _activeName.reset();
        _activeStopwatch.reset();
    }
}

// Gives for example "#3:syncNow/120ms", or "none" between operations.
QString SyncService::activeOperationLabel() const {
    if (!_activeNumber || !_activeName) return QStringLiteral("none");
    QString label = QStringLiteral("#%1:%2").arg(*_activeNumber).arg(*_activeName);
    if (_activeStopwatch) label += QStringLiteral("/%1ms").arg(_activeStopwatch->elapsed());
    return label;
}

// An empty optional means go ahead, and the caller then owes endSyncCycle and finishOperation. A
// value is the finished refusal: whatever was begun here has been ended here, so the caller just
// returns it. The two references point into the caller's coroutine frame, which stays alive while
// it awaits this one.
QCoro::Task<std::optional<Result<SyncResult>>> SyncService::guard(Operation operation, int& number, SyncStatus& previous) {
    const bool full = operation == Operation::fullPull;
    const QString name = operationName(full);
    // Tested and set with no wait between: two calls can never both pass.
    if (_status == SyncStatus::syncing || _holds > 0) {
        log::info(kSyncServiceDiagTag, QStringLiteral("%1 blocked active=%2").arg(name, activeOperationLabel()));
        SyncTelemetry::instance().syncBlocked(QStringLiteral("in_progress"));
        co_return Result<SyncResult>(Failure(kInProgress));
    }
    // Kept so that a refusal can put the old status back: a service that showed synced shows
    // synced again, not an error.
    previous = _status;
    number = beginOperation(name);
    setStatus(SyncStatus::syncing);

    Result<std::optional<QDateTime>> session = co_await _repository->validateDesktopSession();
    if (session.isFailure()) {
        // Three endings follow from the check: a failure without an answer becomes an error status
        // with the session kept, any other failure expires the push session and restores the old
        // status, and a success goes on to the sign-in check.
        SyncTelemetry::instance().syncBlocked(session.message());
        const bool noAnswer = session.message() == SyncRepository::kSessionCheckNoAnswer;
        if (noAnswer) {
            // No answer says nothing about the session: it stays active (ending
            // it would lock the window until a restart), the sync has failed
            // and the next one tries again.
            log::warning(kSyncServiceTag, QStringLiteral("Session check got no answer — sync failed, session kept"));
            setStatus(SyncStatus::error);
        } else {
            if (_pushService) _pushService->expireSession();
            setStatus(previous);
        }
        finishOperation(number, name);
        co_return Result<SyncResult>(Failure(noAnswer ? kNetworkUnstableMessage : session.message(), session.exception()));
    }
    if (!_repository->isAuthenticated()) {
        SyncTelemetry::instance().syncBlocked(QStringLiteral("auth_missing"));
        setStatus(previous);
        finishOperation(number, name);
        co_return Result<SyncResult>(Failure(QStringLiteral("auth_missing")));
    }
    // Started after the checks, so the duration in telemetry leaves out the session check, while
    // the elapsed time in the diagnostic log includes it.
    _runStopwatch.start();
    ConflictDetector::instance().beginSyncCycle();
    co_return std::nullopt;
}

// An exception from the cycle is held back until the status, the conflict cycle and the operation
// have been closed, and only then thrown on. Without that the status could stay at syncing and
// every later request would be refused.
QCoro::Task<Result<SyncResult>> SyncService::syncNow() {
    int number = 0;
    SyncStatus previous = _status;
    std::optional<Result<SyncResult>> refused = co_await guard(Operation::syncNow, number, previous);
    if (refused) co_return std::move(*refused);
    std::exception_ptr escaped;
    std::optional<Result<SyncResult>> outcome;
    try {
        outcome.emplace(co_await runCycle());
    } catch (...) {
        escaped = std::current_exception();
    }
    if (escaped) setStatus(SyncStatus::error);
    ConflictDetector::instance().endSyncCycle();
    // Comes after the final status is set, because the log line prints it.
    finishOperation(number, operationName(false));
    if (escaped) std::rethrow_exception(escaped);
    co_return std::move(*outcome);
}

// Sends before it pulls. Marking comes first so that the rows it flags are picked up by the
// pushDirty of this same cycle.
QCoro::Task<Result<SyncResult>> SyncService::runCycle() {
    const int marked = _repository->markUnsyncedExpenseRowsDirty();
    if (marked > 0) log::info(kSyncServiceTag, QStringLiteral("Marked %1 unsynced rows dirty (recoverAll=false)").arg(marked));

    int pushed = 0;
    int recovered = 0;
    std::optional<QString> pushFailure;
    if (!_repository->localDataBelongsToCurrentUser()) {
        // The local rows are another account's: sending them would hand one
        // person's ledger to another. The pull still brings this user's rows.
        pushFailure = kOwnerMismatch;
        log::warning(kSyncServiceTag, QStringLiteral("Dirty push skipped: local data belongs to another account"));
    } else {
        const Result<int> push = co_await _repository->pushDirty();
        // A Failure carries only its message, so a push that got 3 of 5 rows through counts as 0
        // here.
        pushed = push.isSuccess() ? push.value() : 0;
        if (pushed > 0) log::info(kSyncServiceTag, QStringLiteral("Recovered %1 dirty rows").arg(pushed));
        if (push.isFailure()) {
            pushFailure = push.message();
            log::warning(kSyncServiceTag, QStringLiteral("Dirty push failed: ") + push.message());
        }
        // Tried even when the push failed. A failure here counts as 0 recovered and does not set
        // pushFailure.
        const Result<int> deletes = co_await _repository->retryPendingDeletes();
        recovered = deletes.isSuccess() ? deletes.value() : 0;
        if (recovered > 0) log::info(kSyncServiceTag, QStringLiteral("Recovered %1 pending deletes").arg(recovered));
    }

    // The pull runs whatever became of the push, and is told whether the push went through.
    Result<SyncResult> pull = co_await _repository->pullIncremental(!pushFailure.has_value());
    std::optional<Result<SyncResult>> answer;
    if (pull.isSuccess()) {
        SyncResult result = pull.value();
        // A failed push does not turn a working pull into a Failure: the answer stays a Success
        // that carries the push message in its error list.
        if (pushFailure) {
            result.pushed = 0;
            result.errors.append(*pushFailure);
        }
        setStatus(result.hasErrors() ? SyncStatus::error : SyncStatus::synced);
        if (result.pulled > 0) log::info(kSyncServiceTag, QStringLiteral("Sync: %1 pulled").arg(result.pulled));
        std::optional<QString> errorType;
        // A failed push takes precedence over errors of the pull, so the two are not mixed in
        // telemetry.
        if (pushFailure) errorType = QStringLiteral("push_failed");
        else if (result.hasErrors()) errorType = QStringLiteral("partial_errors");
        SyncTelemetry::instance().syncRunCompleted({.operation = QStringLiteral("sync_now"),
                                                    .success = !result.hasErrors(),
                                                    .pushedCount = pushed + recovered,
                                                    .pulledCount = result.pulled,
                                                    .errorCount = int(result.errors.size()),
                                                    .durationMs = _runStopwatch.elapsed(),
                                                    .errorType = errorType});
        answer.emplace(Success<SyncResult>{result});
    } else {
        setStatus(SyncStatus::error);
        log::warning(kSyncServiceTag, QStringLiteral("Sync failed: ") + pull.message());
        SyncTelemetry::instance().syncRunCompleted({.operation = QStringLiteral("sync_now"),
                                                    .success = false,
                                                    .errorCount = 1,
                                                    .durationMs = _runStopwatch.elapsed(),
                                                    .errorType = QStringLiteral("failure")});
        answer.emplace(pull);
    }
    // Started after either outcome of the pull and not awaited, so neither the status nor the
    // answer depends on the images.
    if (_images) fireAndForget(_images->kick(), QStringLiteral("ExpenseImage"));
    co_return std::move(*answer);
}

// Closes down in the same order as syncNow, with the exception thrown on last.
QCoro::Task<Result<SyncResult>> SyncService::fullPull() {
    int number = 0;
    SyncStatus previous = _status;
    std::optional<Result<SyncResult>> refused = co_await guard(Operation::fullPull, number, previous);
    if (refused) co_return std::move(*refused);
    std::exception_ptr escaped;
    std::optional<Result<SyncResult>> outcome;
    try {
        outcome.emplace(co_await runFullPull());
    } catch (...) {
        escaped = std::current_exception();
    }
    if (escaped) setStatus(SyncStatus::error);
    ConflictDetector::instance().endSyncCycle();
    finishOperation(number, operationName(true));
    if (escaped) std::rethrow_exception(escaped);
    co_return std::move(*outcome);
}

// Only reads from the backend: no marking, no push, no queued deletions and no image upload.
QCoro::Task<Result<SyncResult>> SyncService::runFullPull() {
    Result<SyncResult> pull = co_await _repository->pullAll();
    if (pull.isSuccess()) {
        const SyncResult& result = pull.value();
        setStatus(result.hasErrors() ? SyncStatus::error : SyncStatus::synced);
        log::info(kSyncServiceTag, QStringLiteral("Full pull: %1 pulled").arg(result.pulled));
        SyncTelemetry::instance().syncRunCompleted({.operation = QStringLiteral("full_pull"),
                                                    .success = !result.hasErrors(),
                                                    .pulledCount = result.pulled,
                                                    .errorCount = int(result.errors.size()),
                                                    .durationMs = _runStopwatch.elapsed(),
                                                    .errorType = result.hasErrors() ? std::optional<QString>(QStringLiteral("partial_errors"))
                                                                                    : std::nullopt});
    } else {
        setStatus(SyncStatus::error);
        log::warning(kSyncServiceTag, QStringLiteral("Full pull failed: ") + pull.message());
        SyncTelemetry::instance().syncRunCompleted({.operation = QStringLiteral("full_pull"),
                                                    .success = false,
                                                    .errorCount = 1,
                                                    .durationMs = _runStopwatch.elapsed(),
                                                    .errorType = QStringLiteral("failure")});
    }
    co_return pull;
}

// Only chooses the operation; the gate is tested inside the chosen one, so a busy service still
// answers with the refusal. A stored version of 0 leads to a full pull, 7 to a normal cycle.
QCoro::Task<Result<SyncResult>> SyncService::smartPull() {
    const SyncMeta meta = _repository->getSyncMeta();
    if (meta.lastSyncVersion < 1) {
        log::info(kSyncServiceTag, QStringLiteral("Smart pull: full (first time)"));
        co_return co_await fullPull();
    }
    log::info(kSyncServiceTag, QStringLiteral("Smart pull: incremental (last version: %1)").arg(meta.lastSyncVersion));
    co_return co_await syncNow();
}

}  // namespace quillet
