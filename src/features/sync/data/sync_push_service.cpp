/*
 * Sends single local changes to the backend soon after they are written, and leaves a durable
 * trace when that fails: a row keeps is_dirty = 1, a deletion goes into pending_deletes. A push
 * passes the session flag, waits for a slot, tests the flag again, runs the shared session check
 * and then calls the cloud data source. Rows with an id are also serialised through _rowsInFlight,
 * which holds the newest version waiting behind a running push. Session answers feed back into the
 * same flag, so a refused session stops the pushes that are still waiting.
 */
#include "features/sync/data/sync_push_service.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "base/error.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "base/shared_task.h"
#include "core/time/instant.h"
#include "data/expense_database.h"
#include "features/sync/data/sync_cloud_data_source.h"
#include "features/sync/domain/sync_row_format.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/prefs/preferences.h"

#include <qcoro/qcorotask.h>

#include <QUuid>

#include <algorithm>

namespace quillet {

namespace {

constexpr auto kSyncPushServiceTag = u"SyncPush";
const QString kPrefSessionActive = QStringLiteral("sync_push_session_active");
const QString kPrefSessionUserId = QStringLiteral("sync_push_session_user_id");

QString idText(const QVariant& id) { return id.isValid() && !id.isNull() ? id.toString() : QStringLiteral("null"); }
bool isNullId(const QVariant& id) { return !id.isValid() || id.isNull(); }

QString shortId(const std::optional<QString>& id) { return id ? id->left(8) : QStringLiteral("null"); }

qint64 nowMs() { return Clock::current().nowMillisecondsSinceEpoch(); }

QDateTime nowLocal() { return Clock::current().now(); }

// Runs a small local write so that no error, whatever its kind, escapes the push.
template <typename Body>
void guarded(const QString& what, Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        log::warning(kSyncPushServiceTag, what + QStringLiteral(" inner failed: ") + messageOf(error));
    } catch (...) {
        log::warning(kSyncPushServiceTag, what + QStringLiteral(" zone error: unknown"));
    }
}

}  // namespace

SyncPushService::SyncPushService(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    // Registering the type lets sessionEvent carry it through queued connections as well as direct
    // ones.
    qRegisterMetaType<SyncPushSessionEvent>();
}

SyncPushService::~SyncPushService() = default;

SyncPushService& SyncPushService::instance() {
    // Allocated once and not deleted, so no destructor runs at program exit. It starts with empty
    // dependencies: until configure() supplies a client, currentUserId() is empty and dataSource()
    // throws.
    static SyncPushService* service = new SyncPushService(Dependencies{});
    return *service;
}

void SyncPushService::configure(Dependencies dependencies) {
    _dependencies = std::move(dependencies);
    // The data source was built from the former client and device id. Dropping it makes
    // dataSource() build a new one from the new dependencies at the next use.
    _dataSource.reset();
}

SyncCloudDataSource& SyncPushService::dataSource() {
    if (!_dataSource) {
        // The callers here reach this inside their try blocks, so a missing client ends as a
        // failed push or an unanswered session check rather than an escaping error.
        if (!_dependencies.client) throw Error(QStringLiteral("backend client not ready"));
        _dataSource = std::make_unique<SyncCloudDataSource>(*_dependencies.client, _dependencies.deviceId);
    }
    return *_dataSource;
}

std::optional<QString> SyncPushService::currentUserId() const {
    if (!_dependencies.client) return std::nullopt;
    const auto user = _dependencies.client->auth().currentUser();
    // A user with an empty id counts as signed out, so the user comparison in pushOnce() has one
    // form of "nobody".
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

std::shared_ptr<Database> SyncPushService::database() const {
    if (_dependencies.database) return _dependencies.database();
    return ExpenseDatabase::instance().openDatabase();
}

// The causes are tested from the widest to the narrowest: with sync switched off and nobody signed
// in, the telemetry gets cloud_sync_disabled, not no_auth.
QString SyncPushService::inactiveErrorType() const {
    if (!_cloudSyncEnabled) return QStringLiteral("cloud_sync_disabled");
    if (!currentUserId()) return QStringLiteral("no_auth");
    return QStringLiteral("session_inactive");
}

// ---- pushes ----

void SyncPushService::pushRow(const QString& table, const Row& row) {
    fireAndForget(pushRowAsync(table, row), QStringLiteral("SyncPush"));
}

void SyncPushService::pushDelete(const QString& table, const QString& localId, const std::optional<QString>& cloudId) {
    // An empty id becomes an invalid QVariant, which isNullId() recognises; as an empty string it
    // would pass for a real id and could be sent as the cloud id.
    fireAndForget(pushDeleteAsync(table, localId.isEmpty() ? QVariant() : QVariant(localId), cloudId), QStringLiteral("SyncPush"));
}

// The arguments are taken by value because pushRow() does not wait: the coroutine can still be
// running after the caller's table name and row are gone.
QCoro::Task<void> SyncPushService::pushRowAsync(QString table, Row row) {
    const SyncTable* syncTable = findSyncTable(table);
    if (syncTable && syncTable->isSingleton) {
        co_await pushSingleton(std::move(row), table);
        co_return;
    }
    const QVariant localId = row.value(QStringLiteral("id"));
    if (!_sessionActive) {
        log::info(kSyncPushServiceTag, QStringLiteral("pushRow(%1) skipped: push inactive (cloudSyncEnabled=%2, localId=%3) — marked dirty")
                            .arg(table, _cloudSyncEnabled ? QStringLiteral("true") : QStringLiteral("false"), idText(localId)));
        SyncTelemetry::instance().pushFailure(inactiveErrorType(), table);
        setDirty(table, localId, true);
        co_return;
    }
    // Read before the wait for a slot and kept for the whole loop, so a change of account at any
    // point up to the backend's answer shows up in pushOnce().
    const std::optional<QString> capturedUser = currentUserId();

    // A newer write of a row whose push is still under way is not pushed
    // beside it (the two could land in either order and the older one clear
    // the newer's dirty flag): the running push takes it up when it ends.
    const QString key = syncTable && !isNullId(localId) ? rowKey(table, localId) : QString();
    if (!key.isEmpty()) {
        auto running = _rowsInFlight.find(key);
        if (running != _rowsInFlight.end()) {
            // The latest version replaces one already waiting. With v1 under way, v2 and then v3
            // arriving leave v3 here, and v2 is not sent by itself.
            running->second = row;
            co_return;
        }
    }

    ++_inFlight;
    // Its destructor runs however the coroutine ends, by return or by exception. Without it a
    // failed push would block its row's key and keep waitForInFlightCompletion() waiting until the
    // timeout.
    struct InFlightEnd {
        SyncPushService* service;
        QString key;
        ~InFlightEnd() {
            if (!key.isEmpty()) service->_rowsInFlight.erase(key);
            --service->_inFlight;
        }
    } inFlightEnd{this, key};

    if (!syncTable) co_return;
    // An entry holding nullopt means that a push of the row is under way and no newer version
    // waits. pushRowAsync() calls for the same row then fill the entry instead of starting a
    // second push.
    if (!key.isEmpty()) _rowsInFlight[key] = std::nullopt;

    std::optional<Row> next = std::move(row);
    // One round sends one version. If v2 arrives while v1 is awaited, the entry holds v2
    // afterwards; it is taken out, the entry is emptied again for a possible v3, and the loop
    // sends v2. An entry still empty ends the loop.
    while (next) {
        Row current = std::move(*next);
        co_await pushOnce(*syncTable, std::move(current), capturedUser);
        next.reset();
        if (key.isEmpty()) break;
        // The entry is looked up afresh, because other coroutines may have changed the map while
        // this one was suspended.
        auto entry = _rowsInFlight.find(key);
        if (entry == _rowsInFlight.end() || !entry->second) break;
        next = std::move(entry->second);
        entry->second.reset();
        if (!_sessionActive) break;  // the newer write is already dirty; the next sync pushes it
    }
}

QString SyncPushService::rowKey(const QString& table, const QVariant& localId) {
    // The control character keeps the two parts apart: without it, table "a" with id "b1" and
    // table "ab" with id "1" would give the same key.
    return table + QChar(0x1F) + localId.toString();
}

// Takes the same entry that pushRowAsync() uses, so the push of dirty rows and a single push do
// not send one row side by side. False means another push holds the row, and the caller must leave
// it and not release it. A row without an id has no key and is granted without an entry.
bool SyncPushService::claimRowForDirtyPush(const QString& table, const QVariant& localId) {
    if (isNullId(localId)) return true;
    return _rowsInFlight.emplace(rowKey(table, localId), std::nullopt).second;
}

// To be called after a successful claim: it erases whatever entry stands under the key, without
// checking who made it.
void SyncPushService::releaseDirtyPushClaim(const QString& table, const QVariant& localId) {
    if (isNullId(localId)) return;
    const auto entry = _rowsInFlight.find(rowKey(table, localId));
    if (entry == _rowsInFlight.end()) return;
    std::optional<Row> newer = std::move(entry->second);
    // The entry has to go before pushRow() is called. Otherwise the new push would find it, store
    // its row there as a waiting version and return, with nobody left to send it.
    _rowsInFlight.erase(entry);
    if (newer) pushRow(table, *newer);
}

// Sends one version of a row and settles its dirty flag from the outcome. Errors are noted by the
// handlers and dealt with once after them, so the telemetry and the flag are handled in one place
// for both kinds of exception.
QCoro::Task<void> SyncPushService::pushOnce(const SyncTable& table, Row row, std::optional<QString> capturedUser) {
    const QVariant localId = row.value(QStringLiteral("id"));
    co_await _slots.acquire();
    PushSlot slot(_slots);
    // Switched off while this push waited its turn: the row is left for the
    // next sync instead of checking a session that has already ended.
    if (!_sessionActive) {
        setDirty(table.localTable, localId, true);
        co_return;
    }
    QString failure;
    QString errorType;
    try {
        // The check comes before a cloud_id is assigned, so a push refused for its session leaves
        // that column as it was.
        const Preflight check = co_await preflight();
        if (check != Preflight::passed) {
            SyncTelemetry::instance().pushFailure(preflightErrorType(check), table.localTable);
            setDirty(table.localTable, localId, true);
            co_return;
        }
        Json local = SyncRowFormat::rowToJson(row);
        if (table.needsCloudId) {
            // The id goes into the local row before the upsert, so that a retry
            // or the push of dirty rows sends the same one.
            const std::optional<QString> cloudId = assignCloudId(table, localId, row);
            if (!cloudId) {
                log::warning(kSyncPushServiceTag, QStringLiteral("pushRow(%1) skipped: no cloud_id could be kept locally (localId=%2) — left dirty")
                                       .arg(table.localTable, idText(localId)));
                SyncTelemetry::instance().pushFailure(QStringLiteral("missing_cloud_id"), table.localTable);
                setDirty(table.localTable, localId, true);
                co_return;
            }
            // The row handed in may lack the id that the table already holds or has just received,
            // so the payload is given the id that was settled on.
            local["cloud_id"] = toStd(*cloudId);
        }
        std::vector<Json> rows(1, SyncRowFormat::toCloudRow(table, std::move(local)).row);
        const int count = co_await dataSource().upsertRows(table.cloudTable, std::move(rows));

        const std::optional<QString> nowUser = currentUserId();
        // The answer belongs to the account that was signed in when the push began. If that was A
        // and B is signed in now, the local row may no longer be A's, so its flag is neither
        // cleared nor set.
        if (nowUser != capturedUser) {
            log::info(kSyncPushServiceTag, QStringLiteral("pushRow(%1) — user changed during push (captured=%2…, now=%3…) → discard")
                                .arg(table.localTable, shortId(capturedUser), shortId(nowUser)));
            SyncTelemetry::instance().pushFailure(QStringLiteral("user_changed_discard"), table.localTable);
            co_return;
        }
        // The backend raised no error but reported no row written, so the row stays marked for the
        // next sync.
        if (count < 1) {
            setDirty(table.localTable, localId, true);
            co_return;
        }
        // Only the version that was pushed is marked clean: a newer edit made
        // meanwhile carries another `updated_at` and stays dirty.
        std::optional<QVariant> pushedUpdatedAt;
        // A row without the key leaves the optional empty, and setDirty() then matches by id
        // alone. A key holding null still counts as a version and is compared as one.
        if (row.contains(QStringLiteral("updated_at"))) pushedUpdatedAt = row.value(QStringLiteral("updated_at"));
        setDirty(table.localTable, localId, false, pushedUpdatedAt);
        log::info(kSyncPushServiceTag, QStringLiteral("pushRow(%1) pushed %2 row(s) to %3 (localId=%4)")
                            .arg(table.localTable).arg(count).arg(table.cloudTable, idText(localId)));
        SyncTelemetry::instance().pushSuccess(count, table.localTable);
        startBackgroundValidation();
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
        errorType = SyncTelemetry::errorType(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
        errorType = QStringLiteral("exception");
    }
    log::warning(kSyncPushServiceTag, QStringLiteral("pushRow(%1) failed: %2 — 재시도 위해 is_dirty=1 마킹").arg(table.localTable, failure));
    SyncTelemetry::instance().pushFailure(errorType, table.localTable);
    setDirty(table.localTable, localId, true);
}

// The variant for tables marked isSingleton. It assigns no cloud_id, takes no entry in
// _rowsInFlight and is not counted in _inFlight, so waitForInFlightCompletion() does not wait for
// it.
QCoro::Task<void> SyncPushService::pushSingleton(Row row, QString table) {
    const QVariant localId = row.value(QStringLiteral("id"));
    const SyncTable* syncTable = findSyncTable(table);
    if (!syncTable || !syncTable->isSingleton) co_return;
    if (!_sessionActive) {
        setDirty(table, localId, true);
        co_return;
    }
    co_await _slots.acquire();
    PushSlot slot(_slots);
    // The wait for a slot may have been long enough for the session to end, so the flag read
    // before it is no longer proof.
    if (!_sessionActive) {
        setDirty(table, localId, true);
        co_return;
    }
    QString failure;
    QString errorType;
    try {
        const Preflight check = co_await preflight();
        if (check != Preflight::passed) {
            SyncTelemetry::instance().pushFailure(preflightErrorType(check), table);
            setDirty(table, localId, true);
            co_return;
        }
        std::vector<Json> records(1, SyncRowFormat::toCloudSingletonRecord(SyncRowFormat::rowToJson(row)));
        const int count = co_await dataSource().upsertRows(syncTable->cloudTable, std::move(records));
        // Zero rows written is treated like a failure as far as the flag goes: the record stays
        // dirty although nothing was thrown.
        if (count > 0) {
            SyncTelemetry::instance().pushSuccess(count, table);
            startBackgroundValidation();
        } else {
            setDirty(table, localId, true);
        }
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
        errorType = SyncTelemetry::errorType(error);
    }
    log::warning(kSyncPushServiceTag, QStringLiteral("pushSingleton(%1) failed: %2").arg(table, failure));
    SyncTelemetry::instance().pushFailure(errorType, table);
    setDirty(table, localId, true);
}

QCoro::Task<void> SyncPushService::pushDeleteAsync(QString table, QVariant localId, std::optional<QString> givenCloudId) {
    const SyncTable* syncTable = findSyncTable(table);
    if (!syncTable) co_return;
    std::optional<QString> cloudId;
    // A given id wins. Failing that, a table without its own cloud_id is known to the backend by
    // its local id, so local id 7 is sent as "7". A table that needs a cloud_id and got none has
    // no name for the row on the backend, and neither a push nor a queue entry could refer to it.
    if (givenCloudId && !givenCloudId->isEmpty()) cloudId = givenCloudId;
    else if (!syncTable->needsCloudId && !isNullId(localId)) cloudId = localId.toString();
    if (!cloudId) {
        log::info(kSyncPushServiceTag, QStringLiteral("pushDelete(%1) skipped: no cloud_id for needsCloudId table").arg(table));
        SyncTelemetry::instance().pushFailure(QStringLiteral("missing_cloud_id"), table);
        co_return;
    }
    if (!_sessionActive) {
        log::info(kSyncPushServiceTag, QStringLiteral("pushDelete(%1) skipped: push inactive (cloudId=%2) — recorded pending delete").arg(table, *cloudId));
        SyncTelemetry::instance().pushFailure(inactiveErrorType(), table);
        // The local row may already be gone, so a dirty flag could not carry the deletion; the
        // queue keeps it by backend table and cloud id.
        queuePendingDelete(syncTable->cloudTable, *cloudId);
        co_return;
    }
    co_await _slots.acquire();
    PushSlot slot(_slots);
    if (!_sessionActive) {
        queuePendingDelete(syncTable->cloudTable, *cloudId);
        co_return;
    }
    QString failure;
    QString errorType;
    try {
        const Preflight check = co_await preflight();
        if (check != Preflight::passed) {
            SyncTelemetry::instance().pushFailure(preflightErrorType(check), table);
            queuePendingDelete(syncTable->cloudTable, *cloudId);
            co_return;
        }
        const bool deleted = co_await dataSource().softDelete(syncTable->cloudTable, *cloudId);
        if (deleted) {
            // An earlier attempt may have queued this deletion; the entry is removed now that the
            // backend has confirmed it.
            clearPendingDelete(syncTable->cloudTable, *cloudId);
            log::info(kSyncPushServiceTag, QStringLiteral("pushDelete(%1) pushed to %2 (cloudId=%3)").arg(table, syncTable->cloudTable, *cloudId));
            SyncTelemetry::instance().pushSuccess(1, table);
            startBackgroundValidation();
        } else {
            // An answer of false is handled like an error: the deletion is queued and can be tried
            // again.
            SyncTelemetry::instance().pushFailure(QStringLiteral("soft_delete_false"), table);
            queuePendingDelete(syncTable->cloudTable, *cloudId);
        }
        co_return;
    } catch (const std::exception& error) {
        failure = messageOf(error);
        errorType = SyncTelemetry::errorType(error);
    }
    log::warning(kSyncPushServiceTag, QStringLiteral("pushDelete(%1) failed: %2 — 재시도 위해 pending_deletes 기록").arg(table, failure));
    SyncTelemetry::instance().pushFailure(errorType, table);
    queuePendingDelete(syncTable->cloudTable, *cloudId);
}

// ---- session checks ----

QString SyncPushService::preflightErrorType(Preflight check) {
    // Meant for the two outcomes other than passed: ended gives the first text, noAnswer the
    // second.
    return check == Preflight::ended ? QStringLiteral("desktop_session_inactive") : QStringLiteral("desktop_session_validation_failed");
}

QCoro::Task<SyncPushService::Preflight> SyncPushService::preflight() {
    // A recent pass is reused, so a burst of pushes does not ask the backend once per row.
    // setSessionActive() clears the time, which makes the next push after a change of session ask
    // again.
    if (_sessionCheckPassedAtMs && nowMs() - *_sessionCheckPassedAtMs < kSessionCheckReuseMs) co_return Preflight::passed;
    std::shared_ptr<SharedTask<Preflight>> check = _sessionCheckInFlight;
    if (!check) {
        // Pushes that arrive while a check is running await the same task. Three pushes starting
        // together thus cause one request and share its result.
        check = std::make_shared<SharedTask<Preflight>>(checkSession());
        // A check that finished without suspending is not stored, since nobody could have joined
        // it.
        if (!check->isDone()) _sessionCheckInFlight = check;
    }
    const Preflight result = co_await *check;
    // Several pushes resume from one check. By the time a later one runs, the field may be empty
    // or hold a newer check, which must not be cleared here.
    if (_sessionCheckInFlight == check) _sessionCheckInFlight.reset();
    co_return result;
}

// Turns the backend's answer into one of three outcomes. An active session passes, and the time is
// kept for reuse; another status ends the session at once; an exception or an empty answer leaves
// the session as it is and holds back this push alone.
QCoro::Task<SyncPushService::Preflight> SyncPushService::checkSession() {
    std::optional<SyncSessionStatus> answer;
    try {
        answer = co_await dataSource().validateSession();
    } catch (const std::exception& error) {
        log::warning(kSyncPushServiceTag, QStringLiteral("Preflight validate failed: ") + messageOf(error));
    }
    if (answer && answer->isActive()) {
        confirmSession(answer->expiresAt);
        _sessionCheckPassedAtMs = nowMs();
        co_return Preflight::passed;
    }
    _sessionCheckPassedAtMs.reset();
    if (!answer) {
        // No answer (offline, time-out, 5xx) says nothing about the session:
        // ending it here would lock the application for a dropped connection.
        log::warning(kSyncPushServiceTag, QStringLiteral("Preflight validate: desktop_session_validation_failed — push left for the next sync"));
        co_return Preflight::noAnswer;
    }
    log::warning(kSyncPushServiceTag, QStringLiteral("Preflight validate: %1 — deactivating").arg(answer->status));
    // Ending the session here also clears the flag that pushes waiting for a slot test on waking,
    // so they mark their rows or queue their deletions without asking the backend.
    expireSession();
    co_return Preflight::ended;
}

void SyncPushService::confirmSession(const std::optional<QString>& expiresAt) {
    // Set before the expiry is examined: an active answer counts as a validation even when its
    // expiry is absent or unreadable, in which case no event is sent.
    _lastValidatedAtMs = nowMs();
    if (!expiresAt || expiresAt->isEmpty()) return;
    const std::optional<Instant> parsed = Instant::parse(*expiresAt);
    if (!parsed) return;
    emit sessionEvent({SyncPushSessionEvent::Kind::sessionExtended, nowLocal(), parsed->toDateTime()});
}

void SyncPushService::startBackgroundValidation() {
    // The successful session check of a push sets this time too, so a push that has just been
    // checked normally starts no second request. With no time recorded, the validation starts at
    // once.
    if (_lastValidatedAtMs && nowMs() - *_lastValidatedAtMs < kBackgroundValidationIntervalMs) return;
    fireAndForget(backgroundValidation(), QStringLiteral("SyncPush"));
}

// Checks the session after a successful push without delaying it. It is more lenient than
// checkSession(): the session ends on the two statuses named below, while an unexpected one is
// logged and changes nothing.
QCoro::Task<void> SyncPushService::backgroundValidation() {
    std::optional<SyncSessionStatus> answer;
    try {
        answer = co_await dataSource().validateSession();
    } catch (const std::exception& error) {
        log::warning(kSyncPushServiceTag, QStringLiteral("Background validate failed: ") + messageOf(error));
        co_return;
    }
    if (!answer) co_return;
    if (answer->isActive()) {
        confirmSession(answer->expiresAt);
    } else if (answer->status == SyncSessionStatus::sessionExpired || answer->status == SyncSessionStatus::noAuth) {
        log::warning(kSyncPushServiceTag, QStringLiteral("Background validate: %1 — deactivating").arg(answer->status));
        expireSession();
    } else {
        log::warning(kSyncPushServiceTag, QStringLiteral("Unexpected validate status: ") + answer->status);
    }
}

void SyncPushService::setSessionActive(bool active, std::optional<QString> userId) {
    if (active && !_cloudSyncEnabled) {
        log::info(kSyncPushServiceTag, QStringLiteral("Session activation ignored: cloud sync disabled"));
        // The call goes on as a deactivation instead of returning, so the flag, the check times
        // and the stored preferences are brought to the inactive state as well.
        active = false;
        userId.reset();
    }
    _sessionActive = active;
    // A new or ended session is checked afresh before its first push.
    _sessionCheckPassedAtMs.reset();
    // Kept on activation, so a session set active again does not by itself bring the next
    // background validation forward.
    if (!active) _lastValidatedAtMs.reset();
    QString line = QStringLiteral("Session active: ") + (active ? QStringLiteral("true") : QStringLiteral("false"));
    if (userId) line += QStringLiteral(" (user=%1…)").arg(userId->left(8));
    log::info(kSyncPushServiceTag, line);
    if (const auto& preferences = _dependencies.preferences) {
        preferences->setBool(kPrefSessionActive, active);
        // Activating without a user id leaves a stored id in place; deactivating removes it.
        if (active && userId) preferences->setString(kPrefSessionUserId, *userId);
        else if (!active) preferences->remove(kPrefSessionUserId);
    }
}

void SyncPushService::switchOff() { setSessionActive(false); }

void SyncPushService::setCloudSyncEnabled(bool enabled) {
    _cloudSyncEnabled = enabled;
    // Switching on does not restore the session: pushes stay inactive until setSessionActive(true)
    // is called.
    if (!enabled) switchOff();
}

void SyncPushService::expireSession() {
    // The flag is cleared before the event goes out, so a directly connected receiver already
    // finds the push service inactive.
    switchOff();
    emit sessionEvent({SyncPushSessionEvent::Kind::sessionExpired, nowLocal(), std::nullopt});
}

qint64 SyncPushService::inFlightWaitTimeoutMs(int inFlight) {
    // Five seconds plus one per push, capped at fifteen: 1 push gives 6000 ms, 4 give 9000 ms, and
    // 10 or more give 15000 ms.
    return std::clamp<qint64>(qint64(inFlight) + 5, 5, 15) * 1000;
}

QCoro::Task<void> SyncPushService::waitForInFlightCompletion() {
    if (_inFlight == 0) co_return;
    // The limit is fixed from the count at the start, so pushes that begin during the wait do not
    // extend it.
    const qint64 timeoutMs = inFlightWaitTimeoutMs(_inFlight);
    const qint64 deadline = nowMs() + timeoutMs;
    while (_inFlight > 0) {
        const qint64 left = deadline - nowMs();
        if (left <= 0) {
            log::warning(kSyncPushServiceTag, QStringLiteral("waitForInFlightCompletion — timeout after %1 (%2 push 미완료, _isUserChanged로 응답 discard 처리)")
                                   .arg(QStringLiteral("%1s").arg(timeoutMs / 1000))
                                   .arg(_inFlight));
            // The remaining pushes are not cancelled. If the account changes, pushOnce() discards
            // their answers when they arrive.
            co_return;
        }
        // Polls about every 50 ms, with the last pause cut to the time left so that the deadline
        // is not overrun by a full step.
        co_await delay(std::min<qint64>(left, 50));
    }
}

// ---- local bookkeeping ----

std::optional<QString> SyncPushService::assignCloudId(const SyncTable& table, const QVariant& localId, const Row& row) {
    // The id is looked for first in the row handed in, then in the table, and is created last. A
    // missing or null value reads as an empty string and so counts as no id.
    const QString given = row.value(QStringLiteral("cloud_id")).toString();
    if (!given.isEmpty()) return given;
    if (isNullId(localId)) return std::nullopt;  // nowhere to keep an id: a push would leave an orphan on the backend
    const std::shared_ptr<Database> db = database();
    if (!db) return std::nullopt;
    try {
        Database::requireIdentifier(table.localTable);
        const QString selectSql = QStringLiteral("SELECT cloud_id FROM %1 WHERE id = ?").arg(table.localTable);
        const QString stored = db->queryValue(selectSql, {localId}).toString();
        if (!stored.isEmpty()) return stored;
        // Written only where still empty, so an id that another write saved
        // first wins, and read back to use whichever id the row now holds.
        db->execute(QStringLiteral("UPDATE %1 SET cloud_id = ? WHERE id = ? AND (cloud_id IS NULL OR cloud_id = '')").arg(table.localTable),
                    {QUuid::createUuid().toString(QUuid::WithoutBraces), localId});
        // The update may have changed no row, for instance when the row was deleted meanwhile. The
        // read then gives an empty text, and the caller gets no id instead of one that is stored
        // nowhere.
        const QString kept = db->queryValue(selectSql, {localId}).toString();
        if (!kept.isEmpty()) return kept;
    } catch (const std::exception& error) {
        log::warning(kSyncPushServiceTag, QStringLiteral("_saveCloudIdToLocal(%1, %2) failed: %3").arg(table.localTable, idText(localId), messageOf(error)));
    }
    return std::nullopt;
}

void SyncPushService::setDirty(const QString& table, const QVariant& localId, bool dirty, const std::optional<QVariant>& pushedUpdatedAt) {
    const SyncTable* syncTable = findSyncTable(table);
    // Unknown tables and rows without an id are passed over quietly, which lets callers use this
    // on their failure paths without testing first.
    if (!syncTable || isNullId(localId)) return;
    guarded(QStringLiteral("_setDirty(%1, %2, %3)").arg(table, idText(localId)).arg(dirty ? 1 : 0), [&] {
        const std::shared_ptr<Database> db = database();
        // Thrown inside guarded(), which turns it into a log line, so a closed database does not
        // break off the push.
        if (!db) throw Error(QStringLiteral("database not open"));
        Database::requireIdentifier(syncTable->localTable);
        if (pushedUpdatedAt) {
            // IS also matches null with null, where = would not. If the version of 10:00 was
            // pushed and the row was edited at 10:05, the update finds no row and the flag stays
            // 1.
            db->execute(QStringLiteral("UPDATE %1 SET is_dirty = ? WHERE id = ? AND updated_at IS ?").arg(syncTable->localTable),
                        {dirty ? 1 : 0, localId, *pushedUpdatedAt});
        } else {
            db->execute(QStringLiteral("UPDATE %1 SET is_dirty = ? WHERE id = ?").arg(syncTable->localTable), {dirty ? 1 : 0, localId});
        }
    });
}

void SyncPushService::recordPendingDeleteRow(Database& database, const QString& cloudTable, const QString& cloudId) {
    // Trying the update first makes a repeated failure of one deletion raise its retry_count
    // instead of adding a second entry. No changed row means the deletion is not queued yet, and
    // the insert follows. Errors reach the caller; queuePendingDelete() is the form that logs
    // them.
    const int changed = database.execute(
        QStringLiteral("UPDATE pending_deletes SET retry_count = retry_count + 1 WHERE cloud_table = ? AND cloud_id = ?"), {cloudTable, cloudId});
    if (changed > 0) return;
    database.execute(QStringLiteral("INSERT OR IGNORE INTO pending_deletes (cloud_table, cloud_id, created_at) VALUES (?, ?, ?)"),
                     {cloudTable, cloudId, nowMs()});
}

// Queues the deletions of many rows in one statement. fromRows is the rest of the SELECT, starting
// with FROM; with table t, column c and time 5 the text reads SELECT 't', c, 5 followed by it.
// Rows already queued are skipped, and their retry_count does not change.
void SyncPushService::insertPendingDeletesOf(Database& database, const QString& cloudTable, const QString& cloudIdColumn,
                                             const QString& fromRows, const QVariantList& values, qint64 createdAtMs) {
    // Both names are joined into the text, where they cannot be bound as values, so they must be
    // plain identifiers.
    Database::requireIdentifier(cloudTable);
    Database::requireIdentifier(cloudIdColumn);
    // The time is written into the text, so the rows' values may take every
    // variable a statement binds; such a text is used once, so it is not
    // kept among the cached statements.
    Statement insert = database.prepare(QStringLiteral("INSERT OR IGNORE INTO pending_deletes (cloud_table, cloud_id, created_at) SELECT '") +
                                        cloudTable + QStringLiteral("', ") + cloudIdColumn + QStringLiteral(", ") +
                                        QString::number(createdAtMs) + QLatin1Char(' ') + fromRows);
    // The values fill the ? marks of fromRows in order; the text adds no marks of its own.
    insert.bindAll(values);
    insert.execute();
}

void SyncPushService::queuePendingDelete(const QString& cloudTable, const QString& cloudId) {
    guarded(QStringLiteral("_recordPendingDelete(%1, %2)").arg(cloudTable, cloudId), [&] {
        const std::shared_ptr<Database> db = database();
        if (!db) throw Error(QStringLiteral("database not open"));
        recordPendingDeleteRow(*db, cloudTable, cloudId);
    });
}

void SyncPushService::clearPendingDelete(const QString& cloudTable, const QString& cloudId) {
    guarded(QStringLiteral("_clearPendingDelete(%1, %2)").arg(cloudTable, cloudId), [&] {
        const std::shared_ptr<Database> db = database();
        if (!db) throw Error(QStringLiteral("database not open"));
        db->execute(QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = ? AND cloud_id = ?"), {cloudTable, cloudId});
    });
}

}  // namespace quillet
