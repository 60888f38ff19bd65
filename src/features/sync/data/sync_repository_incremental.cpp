// The incremental pull of SyncRepository: changes above the cursor, the
// settle retry, and the backfill of tables this machine never read whole.
#include "features/sync/data/sync_repository.h"

#include "base/error.h"
#include "base/log.h"
#include "core/utils/event_loop_turn.h"
#include "core/utils/pool_work.h"
#include "features/sync/data/sync_pull_writer.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/data/sync_local_data_source.h"
#include "features/sync/domain/conflict_detector.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <exception>

namespace quillet {

namespace {

constexpr auto kSyncRepositoryIncrementalTag = u"Sync";
constexpr auto kDiagTag = u"SyncDiag";

// The version of a change; a change without one cannot be placed against
// the cursor and fails its table.
qint64 requireVersion(const Json& row) {
    const Json& version = row.value("sync_version", Json());
    if (!version.is_number_integer()) throw Error(QStringLiteral("change without sync_version"));
    return version.get<qint64>();
}

// Tables whose rows every local write already pushes, so a machine that
// has a cursor holds them whole; the backfill only marks them covered.
const QSet<QString>& coveredWithoutReading() {
    static const QSet<QString> tables{
        QStringLiteral("categories"),      QStringLiteral("budgets"),        QStringLiteral("expenses"),
        QStringLiteral("fixed_expenses"),  QStringLiteral("budget_history"), QStringLiteral("monthly_budget_history"),
        QStringLiteral("category_budget_history"), QStringLiteral("no_spend_days"), QStringLiteral("user_stats"),
        QStringLiteral("streak_history"),  QStringLiteral("gifticons"),
    };
    return tables;
}

}  // namespace

QCoro::Task<SyncRepository::CloudFetchResult> SyncRepository::fetchChangedData(const SyncTable& table, qint64 since) {
    CloudFetchResult result;
    QString failure;
    try {
        if (!_cloud) throw Error(QStringLiteral("backend client not ready"));
        result.rows = co_await _cloud->getChangedRows(table.cloudTable, since);
        co_return result;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kSyncRepositoryIncrementalTag, QStringLiteral("Fetch changes %1 failed: %2").arg(table.cloudTable, failure));
    CloudFetchResult failed;
    failed.error = QStringLiteral("pull ") + table.localTable + QStringLiteral(": ") + failure;
    co_return failed;
}

QCoro::Task<Result<SyncResult>> SyncRepository::pullIncremental(bool advanceLastSyncAt) {
    if (!isAuthenticated()) co_return Failure(QStringLiteral("auth_missing"));
    QElapsedTimer stopwatch;
    stopwatch.start();
    log::info(kDiagTag, QStringLiteral("repo pullIncremental start settleRetryCount=%1").arg(kSettleRetryCount));
    Result<SyncResult> result = co_await pullIncrementalOnce(advanceLastSyncAt);
    log::info(kDiagTag, QStringLiteral("repo pullIncremental first pass result=%1 elapsed=%2ms").arg(syncResultLabel(result)).arg(stopwatch.elapsed()));
    // A pass that found nothing may have read just before a change landed
    // on the backend; one more look shortly after settles it.
    if (result.isSuccess() && !result.value().hasErrors() && result.value().pulled == 0) {
        const int attempt = 1;
        log::info(kDiagTag, QStringLiteral("repo pullIncremental settle wait attempt=%1 delay=%2ms elapsed=%3ms")
                                .arg(attempt)
                                .arg(_dependencies.settleRetryDelayMs)
                                .arg(stopwatch.elapsed()));
        co_await delay(_dependencies.settleRetryDelayMs);
        log::info(kSyncRepositoryIncrementalTag, QStringLiteral("PullIncremental returned 0 changes; settle retry %1/%2").arg(attempt).arg(kSettleRetryCount));
        Result<SyncResult> retry = co_await pullIncrementalOnce(advanceLastSyncAt);
        if (retry.isSuccess()) {
            log::info(kDiagTag, QStringLiteral("repo pullIncremental retry pass attempt=%1 result=%2 elapsed=%3ms")
                                    .arg(attempt)
                                    .arg(syncResultLabel(retry))
                                    .arg(stopwatch.elapsed()));
            result = std::move(retry);
        } else {
            log::warning(kSyncRepositoryIncrementalTag, QStringLiteral("PullIncremental settle retry failed; preserving first successful empty result: ") + retry.message());
        }
    }
    log::info(kDiagTag, QStringLiteral("repo pullIncremental done result=%1 elapsed=%2ms").arg(syncResultLabel(result)).arg(stopwatch.elapsed()));
    co_return result;
}

QCoro::Task<int> SyncRepository::applyChangesOfTable(const SyncTable& table, std::vector<Json> rows,
                                                     std::optional<qint64>& cap, QStringList& errors) {
    auto lowerCap = [&cap](qint64 version) { cap = cap ? std::min(*cap, version - 1) : version - 1; };
    // Split and put in version order on a pool thread: for 10,000 changes
    // that held the window's thread a long stretch on a loaded machine. A
    // change without a version fails the table where it did before: among
    // the live changes before any is written, among the deletions after.
    struct Ordered {
        std::vector<Json> live;
        std::vector<Json> deleted;
        std::exception_ptr deletedUnordered;
    };
    auto ordered = std::make_shared<Ordered>();
    const bool singleton = table.isSingleton;
    // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
    std::function<void()> ordering = [ordered, singleton, rows = std::make_shared<std::vector<Json>>(std::move(rows))] {
        for (Json& row : *rows) (isDeletedRow(row) ? ordered->deleted : ordered->live).push_back(std::move(row));
        rows->clear();
        const auto byVersion = [](const Json& a, const Json& b) { return requireVersion(a) < requireVersion(b); };
        if (!singleton) std::stable_sort(ordered->live.begin(), ordered->live.end(), byVersion);
        try {
            std::stable_sort(ordered->deleted.begin(), ordered->deleted.end(), byVersion);
        } catch (...) {
            ordered->deletedUnordered = std::current_exception();
        }
    };
    co_await runOnPool(std::move(ordering));
    const std::vector<Json>& live = ordered->live;
    const std::vector<Json>& deleted = ordered->deleted;
    int count = 0;

    if (!live.empty() && table.isSingleton) {
        const Json& first = live.front();
        count += _local->upsertSingleton(table.localTable, cloudToLocalSingleton(first), /*forceServerWins=*/true);
    } else if (!live.empty()) {
        // Changes are written a group to a transaction, on the database
        // worker. When one of a group fails, the group is rolled back and
        // written again one by one, so the changes before the failing one
        // land and the cursor stops at it.
        const size_t groupSize = SyncLocalDataSource::kUpsertBatchSize;
        bool stopped = false;
        for (size_t start = 0; start < live.size() && !stopped; start += groupSize) {
            const size_t end = std::min(live.size(), start + groupSize);
            const ConflictDetector::Counts conflictsBefore = ConflictDetector::instance().counts();
            bool groupFailed = false;
            const std::weak_ptr<const void> alive = _lifetime;
            try {
                QCoro::Task<SyncLocalDataSource::UpsertCount> writing =
                    _writer->upsertCloudRows(table, std::vector<Json>(live.begin() + start, live.begin() + end), /*throwOnFail=*/true);
                const SyncLocalDataSource::UpsertCount written = co_await std::move(writing);
                count += written.written;
            } catch (const std::exception&) {
                groupFailed = true;
            }
            if (alive.expired()) co_await std::suspend_always{};  // gone meanwhile: the work ends here
            // The next job is handed over a turn later, so the pull stops
            // between two jobs when the repository went meanwhile.
            if (!groupFailed) {
                co_await nextEventLoopTurnWhileAlive(alive);
                continue;
            }
            // The group's writes are undone, so are the conflicts they counted.
            ConflictDetector::instance().restore(conflictsBefore);
            for (size_t i = start; i < end && !stopped; ++i) {
                // One change on its own; when it fails, the later changes of
                // this table wait for the next pass.
                const qint64 version = requireVersion(live[i]);
                QString failure;
                try {
                    QCoro::Task<SyncLocalDataSource::UpsertCount> writing =
                        _writer->upsertCloudRows(table, std::vector<Json>(1, live[i]), /*throwOnFail=*/true);
                    const SyncLocalDataSource::UpsertCount written = co_await std::move(writing);
                    count += written.written;
                } catch (const std::exception& error) {
                    failure = messageOf(error);
                }
                if (alive.expired()) co_await std::suspend_always{};
                if (failure.isEmpty()) continue;
                log::warning(kSyncRepositoryIncrementalTag, QStringLiteral("upsert FAILED %1 v%2: %3").arg(table.localTable).arg(version).arg(failure));
                lowerCap(version);
                errors << QStringLiteral("pull %1 v%2: %3").arg(table.localTable).arg(version).arg(failure);
                stopped = true;
            }
            co_await nextEventLoopTurnWhileAlive(alive);
        }
    }

    if (ordered->deletedUnordered) std::rethrow_exception(ordered->deletedUnordered);
    if (!deleted.empty()) {
        QStringList ids;
        for (const Json& row : deleted) {
            const QString id = deletedIdOf(row);
            if (!id.isEmpty()) ids << id;
        }
        const qint64 lowest = requireVersion(deleted.front());
        QString failure;
        try {
            _local->applySoftDeletes(table.localTable, table.needsCloudId, ids, /*throwOnFail=*/true);
            count += int(ids.size());
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (!failure.isEmpty()) {
            lowerCap(lowest);
            errors << QStringLiteral("delete %1 v%2: %3").arg(table.localTable).arg(lowest).arg(failure);
            log::warning(kSyncRepositoryIncrementalTag, QStringLiteral("soft-delete FAILED %1 v%2: %3").arg(table.localTable).arg(lowest).arg(failure));
        }
    }
    // The ordered changes are freed on a pool thread, as the full pull's
    // reads are: 10,000 rows are a long free for the window's thread.
    std::function<void()> freeing = [ordered] {
        ordered->live.clear();
        ordered->deleted.clear();
    };
    co_await runOnPool(std::move(freeing));
    co_return count;
}

QCoro::Task<Result<SyncResult>> SyncRepository::pullIncrementalOnce(bool advanceLastSyncAt) {
    QString failure;
    std::exception_ptr cause;
    try {
        const SyncMeta meta = _local->getSyncMeta();
        const qint64 since = meta.lastSyncVersion;
        const BackfillResult backfill = co_await backfillUncoveredTables(since);

        const VersionSnapshot snapshot = co_await readVersionSnapshot();
        const std::vector<SyncTable>& tables = syncTables();
        std::vector<CloudFetchResult> fetched(tables.size());
        // Nothing above the cursor when the pass began: the change reads would all come back empty.
        if (snapshot.version > since || !snapshot.errors.isEmpty()) {
            std::vector<QCoro::Task<CloudFetchResult>> fetches;
            fetches.reserve(tables.size());
            for (const SyncTable& table : tables) fetches.push_back(fetchChangedData(table, since));
            for (size_t i = 0; i < fetches.size(); ++i) fetched[i] = co_await std::move(fetches[i]);
        }

        int total = backfill.pulled;
        QStringList errors = backfill.errors + snapshot.errors;
        bool holdCursor = !snapshot.errors.isEmpty();
        std::optional<qint64> cap;
        for (size_t i = 0; i < tables.size(); ++i) {
            const SyncTable& table = tables[i];
            CloudFetchResult& result = fetched[i];
            if (result.error) {
                errors << *result.error;
                holdCursor = true;
                continue;
            }
            if (result.rows.empty()) continue;
            int count = 0;
            QString tableFailure;
            try {
                count = co_await applyChangesOfTable(table, std::move(result.rows), cap, errors);
            } catch (const std::exception& error) {
                tableFailure = messageOf(error);
            }
            if (!tableFailure.isEmpty()) {
                // The changes of this table could not even be ordered: none of
                // them is known to be applied, so the cursor must not pass them.
                errors << QStringLiteral("pull %1: %2").arg(table.localTable, tableFailure);
                holdCursor = true;
                continue;
            }
            total += count;
            SyncTelemetry::instance().pullCount(table.localTable, count, since);
        }

        // Every table was read after the snapshot, so all changes up to it
        // were seen; those above it come again next pass (the merge rule
        // makes the second write a no-op).
        qint64 cursor = std::max(since, snapshot.version);
        if (holdCursor) {
            cursor = since;
            log::warning(kSyncRepositoryIncrementalTag, QStringLiteral("PullIncremental had fetch errors; sync_meta version stays at %1 to avoid skipping failed table rows.").arg(since));
        } else if (cap && cursor > *cap) {
            cursor = std::max(since, *cap);
        }
        const QDateTime now = Clock::current().now();
        // Named, not a temporary of the awaited call: GCC 12 destroys those twice.
        QCoro::Task<void> writing = writeCursor(SyncMeta{advanceLastSyncAt ? std::optional<QDateTime>(now) : meta.lastSyncAt, cursor, std::nullopt});
        co_await std::move(writing);
        recordLocalDataOwner();
        co_return Success<SyncResult>{SyncResult{0, total, errors, now}};
    } catch (const std::exception& error) {
        failure = messageOf(error);
        cause = std::current_exception();
    }
    co_return Failure(QStringLiteral("Pull failed: ") + failure, cause);
}

QCoro::Task<SyncRepository::BackfillResult> SyncRepository::backfillUncoveredTables(qint64 since) {
    BackfillResult result;
    if (since <= 0) co_return result;
    const QSet<QString> covered = _local->getBackfilledTables();
    for (const SyncTable& table : syncTables()) {
        if (covered.contains(table.localTable)) continue;
        if (!isAuthenticated()) {
            result.errors << QStringLiteral("backfill aborted: signed out");
            break;
        }
        if (coveredWithoutReading().contains(table.localTable)) {
            QCoro::Task<void> covering = markTableCovered(table.localTable);
            co_await std::move(covering);
            continue;
        }
        CloudFetchResult fetched = co_await fetchCloudData(table, fullReadIncludesDeleted(table));
        if (fetched.error) {
            result.errors << QStringLiteral("backfill ") + *fetched.error;
            SyncTelemetry::instance().backfillTable(table.localTable, 0, false);
            continue;
        }
        QString failure;
        bool signedOut = false;
        try {
            const ApplyCount count = co_await applyFetchedRows(table, fetched);
            result.pulled += count.written;
            if (!isAuthenticated()) {
                signedOut = true;
            } else if (count.failed > 0) {
                failure = QStringLiteral("%1 rows not applied").arg(count.failed);
            } else {
                QCoro::Task<void> covering = markTableCovered(table.localTable);
                co_await std::move(covering);
                SyncTelemetry::instance().backfillTable(table.localTable, count.written, true);
                log::info(kSyncRepositoryIncrementalTag, QStringLiteral("Backfill %1: %2 rows").arg(table.localTable).arg(fetched.rows.size()));
            }
        } catch (const std::exception& error) {
            failure = messageOf(error);
        }
        if (signedOut) {
            result.errors << QStringLiteral("backfill aborted: signed out");
            break;
        }
        if (!failure.isEmpty()) {
            result.errors << QStringLiteral("backfill %1: %2").arg(table.localTable, failure);
            SyncTelemetry::instance().backfillTable(table.localTable, 0, false);
        }
    }
    co_return result;
}

}  // namespace quillet
