/*
 * Reads and writes the signed-in user's rows in the backend tables, and checks and extends this
 * device's row in `desktop_sessions`. Requests filter on or write the current user id, and without
 * one nothing is sent. Downloads go page by page along `sync_version`; uploads are split into
 * payloads of equal columns and limited size, sent one after another. Read errors reach the
 * caller, whereas failed writes and session checks are logged and turned into 0, false or no
 * value.
 */
#include "features/sync/data/sync_cloud_data_source.h"

#include "base/error.h"
#include "base/log.h"
#include "core/time/instant.h"
#include "features/sync/domain/sync_table.h"
#include "features/sync/domain/sync_telemetry.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <algorithm>
#include <map>

namespace quillet {

namespace {

constexpr auto kSyncCloudDataSourceTag = u"SyncCloud";

// The matching session row, or none: active until its `expires_at`, or gone.
SyncSessionStatus statusOf(const std::optional<Json>& sessionRow) {
    if (!sessionRow) return {SyncSessionStatus::sessionExpired, std::nullopt};
    return {SyncSessionStatus::active, jsonString(sessionRow->value("expires_at", Json()))};
}

}  // namespace

SyncCloudDataSource::SyncCloudDataSource(BackendClient& client, DeviceIdSource deviceId)
    : _client(client), _deviceId(std::move(deviceId)) {}

std::optional<QString> SyncCloudDataSource::userId() const {
    const auto user = _client.auth().currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

bool SyncCloudDataSource::isAuthenticated() const { return userId().has_value(); }

QString SyncCloudDataSource::nowUtcText(qint64 plusSeconds) {
    const qint64 millis = Clock::current().nowMillisecondsSinceEpoch() + plusSeconds * 1000;
    return Instant::fromMillisecondsSinceEpoch(millis, /*utc=*/true).toIso8601();
}

// Without `sinceVersion` this is a full read and leaves out deleted rows; with it, rows marked
// deleted come along too, so that the deletion can be learned from them. An error on a later page
// discards the earlier ones, so the caller does not get a partial list.
QCoro::Task<std::vector<Json>> SyncCloudDataSource::readPaged(QString table, std::optional<qint64> sinceVersion) {
    // Pages follow `sync_version`, not an offset: a row changed while the
    // pages are read moves to the end of the order, and an offset would then
    // skip the row that slid into its place.
    // The pages are kept apart and joined once at the end: a vector grown
    // page by page moved every row read so far at each doubling, on the
    // window's thread, into memory touched afresh.
    std::vector<std::vector<Json>> pages;
    size_t total = 0;
    // -1 stands for no lower bound. A given 0 does add the filter and asks for versions from 1 up.
    qint64 lastSeen = sinceVersion.value_or(-1);
    for (;;) {
        // Read for every page: a sign-out between pages must not go on as nobody.
        const std::optional<QString> user = userId();
        if (!user) throw Error(QStringLiteral("signed out during paged read"));
        TableQuery query = _client.from(table).select();
        query.eq(QStringLiteral("user_id"), toStd(*user));
        if (!sinceVersion) query.is(QStringLiteral("deleted_at"), IsValue::null);
        // Strictly greater, so the last row of one page does not open the next. It relies on no
        // two rows of the user in this table sharing a version.
        if (lastSeen >= 0) query.gt(QStringLiteral("sync_version"), lastSeen);
        query.order(QStringLiteral("sync_version")).limit(kPageSize);
        std::vector<Json> rows = co_await query.rows();
        const size_t received = rows.size();
        // The last row holds the highest version because the page is in ascending order, and it
        // becomes the lower bound of the next request. Without an integer there the loop could not
        // advance, hence the error.
        if (received > 0) {
            const Json& version = rows.back().value("sync_version", Json());
            if (!version.is_number_integer()) throw Error(QStringLiteral("row without sync_version in ") + table);
            lastSeen = version.get<qint64>();
        }
        total += received;
        pages.push_back(std::move(rows));
        // A short page is the last one. If the rows exactly fill two pages, a third request comes
        // back empty and ends the loop.
        if (received < size_t(kPageSize)) break;
    }
    if (pages.size() == 1) co_return std::move(pages.front());
    std::vector<Json> all;
    all.reserve(total);
    for (std::vector<Json>& page : pages) std::move(page.begin(), page.end(), std::back_inserter(all));
    co_return all;
}

// Being signed out at the start gives an empty list, a sign-out between pages an exception. Errors
// are logged and rethrown, so a failed read is not taken for an account without rows.
QCoro::Task<std::vector<Json>> SyncCloudDataSource::getAllRows(QString table) {
    if (!isAuthenticated()) co_return {};
    try {
        std::vector<Json> rows = co_await readPaged(table, std::nullopt);
        if (rows.size() > size_t(kPageSize)) {
            log::info(kSyncCloudDataSourceTag, QStringLiteral("getAllRows(%1): %2 rows (paginated)").arg(table).arg(rows.size()));
        }
        co_return rows;
    } catch (const std::exception& error) {
        log::warning(kSyncCloudDataSourceTag, QStringLiteral("getAllRows(%1) failed: %2").arg(table, messageOf(error)));
        throw;
    }
}

QCoro::Task<std::vector<Json>> SyncCloudDataSource::getChangedRows(QString table, qint64 sinceVersion) {
    if (!isAuthenticated()) co_return {};
    try {
        co_return co_await readPaged(table, sinceVersion);
    } catch (const std::exception& error) {
        log::warning(kSyncCloudDataSourceTag, QStringLiteral("getChangedRows(%1) failed: %2").arg(table, messageOf(error)));
        throw;
    }
}

// Rows marked deleted count as well, as no `deleted_at` filter is set. 0 means no rows or nobody
// signed in; a request error goes to the caller unlogged.
QCoro::Task<qint64> SyncCloudDataSource::getLatestVersion(QString table) {
    const std::optional<QString> user = userId();
    if (!user) co_return 0;
    TableQuery query = _client.from(table).select(QStringLiteral("sync_version"));
    query.eq(QStringLiteral("user_id"), toStd(*user));
    query.order(QStringLiteral("sync_version"), OrderOptions{.ascending = false}).limit(1);
    const std::vector<Json> rows = co_await query.rows();
    if (rows.empty()) co_return 0;
    const Json& version = rows.front().value("sync_version", Json());
    if (!version.is_number_integer()) throw Error(QStringLiteral("row without sync_version in ") + table);
    co_return version.get<qint64>();
}

// Returns how many rows were sent, or 0 on failure even when earlier chunks are already stored: if
// the second of three chunks fails, the third is not sent and the result is 0. Repeating the call
// replaces the stored rows by key.
QCoro::Task<int> SyncCloudDataSource::upsertRows(QString table, std::vector<Json> rows) {
    if (rows.empty()) co_return 0;
    const std::optional<QString> user = userId();
    if (!user) {
        log::info(kSyncCloudDataSourceTag, QStringLiteral("upsertRows(%1) skipped: no auth").arg(table));
        SyncTelemetry::instance().pushFailure(SyncSessionStatus::noAuth, localTableNameOf(table));
        co_return 0;
    }
    QString failure;
    QString errorType;
    int sent = 0;
    try {
        for (std::vector<Json>& chunk : buildUpsertPayloads(rows, *user)) {
            // Taken before the move, which gives the chunk's rows away.
            const int size = int(chunk.size());
            // No conflict columns: the table's own key (user_id + cloud_id, or
            // user_id alone) decides which row each row replaces.
            co_await _client.from(table).upsert(std::move(chunk)).execute();
            sent += size;
        }
        co_return sent;
    } catch (const std::exception& error) {
        failure = messageOf(error);
        errorType = classifyUpsertError(error);
    }
    log::warning(kSyncCloudDataSourceTag, QStringLiteral("upsertRows(%1) failed: %2").arg(table, failure));
    SyncTelemetry::instance().pushFailure(errorType, localTableNameOf(table));
    co_return 0;
}

// PostgREST writes a bulk upsert with one column list, so a row lacking a column that others have
// could get that column overwritten. Rows are therefore grouped by their column set. Rows {a,b},
// {a}, {b,a} give two payloads: the first and third row, then the second. Order holds inside a
// group, not across groups.
std::vector<std::vector<Json>> SyncCloudDataSource::buildUpsertPayloads(const std::vector<Json>& rows, const QString& userId) {
    std::vector<QString> order;
    std::map<QString, std::vector<Json>> groups;
    for (const Json& row : rows) {
        QStringList columns;
        for (auto it = row.begin(); it != row.end(); ++it) columns.append(fromStd(it.key()));
        columns.sort();
        // The zero character keeps different lists apart: joined with nothing, the columns `ab`,
        // `c` and `a`, `bc` would give the same key.
        const QString key = columns.join(QChar(0));
        auto [found, inserted] = groups.try_emplace(key);
        if (inserted) order.push_back(key);
        Json copy = row;
        // Replaces any id the row carried, so the rows are stored under the signed-in user.
        copy["user_id"] = toStd(userId);
        found->second.push_back(std::move(copy));
    }
    std::vector<std::vector<Json>> chunks;
    for (const QString& key : order) {
        std::vector<Json>& group = groups[key];
        for (size_t start = 0; start < group.size(); start += kUpsertChunkSize) {
            const size_t end = std::min(group.size(), start + kUpsertChunkSize);
            chunks.emplace_back(std::make_move_iterator(group.begin() + start), std::make_move_iterator(group.begin() + end));
        }
    }
    return chunks;
}

// Backend errors keep their code, so 23505 is reported as `postgrest_23505`; a blank code leaves
// plain `postgrest`.
QString SyncCloudDataSource::classifyUpsertError(const std::exception& error) {
    if (const auto* rest = dynamic_cast<const BackendError*>(&error)) {
        const QString code = rest->code().trimmed();
        return code.isEmpty() ? QStringLiteral("postgrest") : QStringLiteral("postgrest_") + code;
    }
    if (dynamic_cast<const AuthError*>(&error)) return QStringLiteral("auth_exception");
    return SyncTelemetry::errorType(error);
}

// The row stays and gets a `deleted_at` time instead of being removed. True says the request
// succeeded, not that a row matched.
QCoro::Task<bool> SyncCloudDataSource::softDelete(QString table, QString cloudId) {
    const std::optional<QString> user = userId();
    if (!user) co_return false;
    QString failure;
    try {
        Json values = Json::object();
        values["deleted_at"] = toStd(nowUtcText());
        co_await _client.from(table)
            .update(std::move(values))
            .eq(QStringLiteral("user_id"), toStd(*user))
            .eq(QStringLiteral("cloud_id"), toStd(cloudId))
            .execute();
        co_return true;
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kSyncCloudDataSourceTag, QStringLiteral("softDelete(%1, %2) failed: %3").arg(table, cloudId, failure));
    co_return false;
}

// No value means the check itself failed, by a timeout for example, and says nothing about the
// session. Expired is reported when no active, unexpired row matches this user and device.
QCoro::Task<std::optional<SyncSessionStatus>> SyncCloudDataSource::validateSession() {
    const std::optional<QString> user = userId();
    if (!user) co_return SyncSessionStatus{SyncSessionStatus::noAuth, std::nullopt};
    QString failure;
    try {
        const QString deviceId = _deviceId ? _deviceId() : QString();
        const std::optional<Json> row = co_await _client.from(QStringLiteral("desktop_sessions"))
                                             .select(QStringLiteral("expires_at"))
                                             .eq(QStringLiteral("user_id"), toStd(*user))
                                             .eq(QStringLiteral("device_id"), toStd(deviceId))
                                             .eq(QStringLiteral("is_active"), true)
                                             .gt(QStringLiteral("expires_at"), toStd(nowUtcText()))
                                             .limit(1)
                                             .timeout(kSessionCheckTimeoutMs)
                                             .maybeSingle();
        co_return statusOf(row);
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kSyncCloudDataSourceTag, QStringLiteral("validateSession failed: ") + failure);
    co_return std::nullopt;
}

// Condition and new expiry travel in one request, so the session cannot end between a check and
// the update. No matching row gives the expired status, a failed request no value.
QCoro::Task<std::optional<SyncSessionStatus>> SyncCloudDataSource::extendSession() {
    const std::optional<QString> user = userId();
    if (!user) co_return SyncSessionStatus{SyncSessionStatus::noAuth, std::nullopt};
    QString failure;
    try {
        const QString deviceId = _deviceId ? _deviceId() : QString();
        const QString newExpiry = nowUtcText(kSessionSeconds);
        // Only a session that is still active and unexpired is extended: an
        // ended one is never revived from here.
        Json values = Json::object();
        values["expires_at"] = toStd(newExpiry);
        const std::optional<Json> row = co_await _client.from(QStringLiteral("desktop_sessions"))
                                             .update(std::move(values))
                                             .eq(QStringLiteral("user_id"), toStd(*user))
                                             .eq(QStringLiteral("device_id"), toStd(deviceId))
                                             .eq(QStringLiteral("is_active"), true)
                                             .gt(QStringLiteral("expires_at"), toStd(nowUtcText()))
                                             .select(QStringLiteral("expires_at"))
                                             .timeout(kSessionCheckTimeoutMs)
                                             .maybeSingle();
        // The expiry reported is the one the backend returned for the updated row, not the text
        // computed above.
        co_return statusOf(row);
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    log::warning(kSyncCloudDataSourceTag, QStringLiteral("extendSession failed: ") + failure);
    co_return std::nullopt;
}

}  // namespace quillet
