#pragma once

#include <QString>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BackendClient;

// Sets `deleted_at` (UTC ISO text) and `source_device` "desktop" on the
// group's backend row with that cloud id, asking the changed rows back; a
// write the access rules filtered raises SharedLedgerRemoteNoRowsAffected
// with `label` ("<table> soft delete").
QCoro::Task<void> softDeleteSharedRemoteRow(BackendClient& client, QString table, QString groupId, QString cloudId,
                                            QString deletedAt, QString label);

}  // namespace quillet
