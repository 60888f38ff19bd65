#pragma once

#include "base/result.h"
#include "features/sync/domain/sync_result.h"
#include "features/sync/domain/sync_status.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseImageSyncService;
class SyncPushService;
class SyncRepository;

// The one entry through which synchronisation starts. One operation at a
// time: while one runs, every further request fails at once with "Sync in
// progress" and nothing is queued. Each operation checks this device's
// desktop session before it touches any data, opens a conflict cycle and
// reports its run to telemetry. Only a definite answer that the session is
// gone ends the push session; a check that got no answer fails the sync
// with the network text and leaves the session active.
class SyncService : public QObject {
    Q_OBJECT
public:
    static inline const QString kInProgress = QStringLiteral("Sync in progress");
    static inline const QString kOwnerMismatch = QStringLiteral("local_data_owner_mismatch");

    SyncService(std::shared_ptr<SyncRepository> repository, std::shared_ptr<SyncPushService> pushService,
                std::shared_ptr<ExpenseImageSyncService> images, QObject* parent = nullptr);
    ~SyncService() override;

    SyncStatus status() const { return _status; }

    // Push of dirty rows, queued deletions, incremental pull, image upload.
    QCoro::Task<Result<SyncResult>> syncNow();
    QCoro::Task<Result<SyncResult>> fullPull();
    // A full pull while there is no cursor, else a cycle.
    QCoro::Task<Result<SyncResult>> smartPull();
    void setSessionActive(bool active, std::optional<QString> userId = std::nullopt);

    // Completes on a turn of the event loop where no operation runs. Work
    // that must not overlap a push (an import's undo) runs right after it
    // without waiting again, so the next operation cannot start in between.
    QCoro::Task<void> untilIdle();
    // untilIdle, then every operation refused as during a running one until
    // the returned hold is let go: for such work that itself waits (a
    // deletion on a worker thread).
    QCoro::Task<std::shared_ptr<void>> holdWhenIdle();

    SyncRepository& repository() { return *_repository; }

Q_SIGNALS:
    void statusChanged(quillet::SyncStatus status);

private:
    enum class Operation { syncNow, fullPull };

    // The common start of both operations; a Failure when the run may not go on.
    QCoro::Task<std::optional<Result<SyncResult>>> guard(Operation operation, int& number, SyncStatus& previous);
    QCoro::Task<Result<SyncResult>> runCycle();
    QCoro::Task<Result<SyncResult>> runFullPull();

    void setStatus(SyncStatus status);
    int beginOperation(const QString& name);
    void finishOperation(int number, const QString& name);
    QString activeOperationLabel() const;

    std::shared_ptr<SyncRepository> _repository;
    std::shared_ptr<SyncPushService> _pushService;
    std::shared_ptr<ExpenseImageSyncService> _images;
    SyncStatus _status = SyncStatus::idle;
    int _operationCounter = 0;
    std::optional<int> _activeNumber;
    std::optional<QString> _activeName;
    std::optional<QElapsedTimer> _activeStopwatch;
    int _holds = 0;
    QElapsedTimer _runStopwatch;
};

}  // namespace quillet
