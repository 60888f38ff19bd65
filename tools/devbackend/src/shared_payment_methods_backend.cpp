/*
 * Registers the `sync_shared_payment_methods` table, whose rows are identified by group and cloud
 * id together and whose access is decided by asking the backend's membership object about the
 * row's group.
 */
#include "shared_payment_methods_backend.h"

#include "dev_backend.h"
#include "shared_ledger_membership.h"

namespace quillet::devbackend {

void registerSharedPaymentMethodsBackend(DevBackend& backend) {
    // The access rule below captures this pointer, so the membership object must live as long as
    // the registered table can be used.
    SharedLedgerMembership* membership = &SharedLedgerMembership::of(backend);
    backend.registerTable({.name = QStringLiteral("sync_shared_payment_methods"),
                           .primaryKey = {QStringLiteral("group_id"), QStringLiteral("cloud_id")},
                           .ownerColumn = QString(),
                           .syncVersioned = true,
                           .columns = columnsOf("group_id:text! cloud_id:text! sync_version name:text type:text aliases "
                                                "sort_order source_device:text created_at:timestamp updated_at:timestamp "
                                                "deleted_at:timestamp"),
                           .accessRule =
                               [membership](const QString& userId, const Json& row, TableOperation) {
                                   // The operation parameter is left unnamed because reads and
                                   // writes get the same answer.
                                   return membership->isMember(jsonString(row.value("group_id", Json())), userId);
                               },
                           .fillDefaults = [](Json& row, const QString&) {
                               // Fills in null only when the key is absent, so a deletion time
                               // sent by the client is kept.
                               if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
                           }});
}

}  // namespace quillet::devbackend
