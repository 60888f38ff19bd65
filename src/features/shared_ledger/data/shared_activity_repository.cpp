/*
 * Reads and appends the activity rows of shared groups in a backend table. The two paths treat
 * errors differently: `fetch` turns an exception into a Failure for its caller, while `record`
 * logs a warning and returns nothing, so its caller can't tell a lost row from a written one.
 * `record` also needs a signed-in user, whose id becomes the row's actor.
 */
#include "features/shared_ledger/data/shared_activity_repository.h"

#include "base/log.h"
#include "features/shared_ledger/domain/shared_activity_repository_provider.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_client_provider.h"
#include "platform/state/provider_container.h"

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kActivityTable = QStringLiteral("sync_shared_activity");

}  // namespace

SharedActivityRepository::SharedActivityRepository(std::shared_ptr<BackendClient> client) : _client(std::move(client)) {}

// None for a missing client, for nobody signed in and for a user with an empty id, so `record`
// needs just one check before it uses the client.
std::optional<QString> SharedActivityRepository::currentUserId() const {
    const std::optional<AuthUser> user = _client ? _client->auth().currentUser() : std::nullopt;
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

QCoro::Task<Result<QList<SharedActivityEntry>>> SharedActivityRepository::fetch(QString groupId) {
    try {
        TableQuery query = _client->from(kActivityTable);
        OrderOptions newestFirst;
        newestFirst.ascending = false;
        // Sorting newest first makes the limit cut off the oldest rows: of 250 rows the latest 100
        // come back.
        query.select().eq(QStringLiteral("group_id"), toStd(groupId)).order(QStringLiteral("created_at"), newestFirst).limit(kFetchLimit);
        const std::vector<Json> rows = co_await query.rows();
        QList<SharedActivityEntry> entries;
        // Rows are skipped after the limit has been applied, so fewer than 100 entries do not mean
        // that the group has no older rows.
        for (const Json& row : rows)
            if (std::optional<SharedActivityEntry> entry = SharedActivityEntry::fromRow(row)) entries.append(*entry);
        co_return Success<QList<SharedActivityEntry>>{std::move(entries)};
    } catch (...) {
        co_return failureFromCurrent(QString());
    }
}

QCoro::Task<void> SharedActivityRepository::record(SharedActivityAction action, Instant expenseDate, QString groupId,
                                                   QString store, std::optional<QString> targetCloudId, double amount) {
    const std::optional<QString> userId = currentUserId();
    if (!userId) co_return;
    try {
        Json row = Json::object();
        row["group_id"] = toStd(groupId);
        row["actor_user_id"] = toStd(*userId);
        row["action"] = toStd(sharedActivityActionWire(action));
        row["target_kind"] = std::string("expense");
        // A missing or empty id is left out of the row rather than sent as empty text, and the
        // store below is treated the same way.
        if (targetCloudId && !targetCloudId->isEmpty()) row["target_cloud_id"] = toStd(*targetCloudId);
        if (!store.isEmpty()) row["summary_store"] = toStd(store);
        row["summary_amount"] = amount;
        // Whole milliseconds, a fraction dropped toward the earlier instant.
        row["summary_date"] = expenseDate.millisecondsSinceEpoch();
        TableQuery query = _client->from(kActivityTable);
        query.insert(std::move(row));
        co_await query.execute();
    } catch (...) {
        log::warning(u"SharedActivity", QStringLiteral("기록 실패 (무시): ") + describeException(std::current_exception()));
    }
}

const Provider<SharedActivityRepository> sharedActivityRepositoryProvider{
    [](Ref& ref) { return std::make_shared<SharedActivityRepository>(ref.read(backendClientProvider)); },
    QStringLiteral("sharedActivityRepositoryProvider")};

}  // namespace quillet
