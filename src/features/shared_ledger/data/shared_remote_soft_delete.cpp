/*
 * Marks one backend row as deleted through an update filtered by group and cloud id, then hands
 * the rows that came back to a check, since an update that matches nothing is otherwise no error.
 */
#include "features/shared_ledger/data/shared_remote_soft_delete.h"

#include "base/json.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"

#include <qcoro/qcorotask.h>

namespace quillet {

// The texts are taken by value so the coroutine frame keeps them across the wait; `client` is a
// reference and must outlive the task.
QCoro::Task<void> softDeleteSharedRemoteRow(BackendClient& client, QString table, QString groupId, QString cloudId,
                                            QString deletedAt, QString label) {
    Json values = Json::object();
    values["deleted_at"] = toStd(deletedAt);
    values["source_device"] = "desktop";
    TableQuery update = client.from(table);
    update.update(std::move(values))
        .eq(QStringLiteral("group_id"), Json(toStd(groupId)))
        .eq(QStringLiteral("cloud_id"), Json(toStd(cloudId)))
        .select(QStringLiteral("cloud_id"));
    const std::vector<Json> changed = co_await update.rows();
    ensureSharedRemoteRowsAffected(Json(changed), label);
}

}  // namespace quillet
