/*
 * Registers the tables of shared ledgers and the receipt image bucket with the backend, together
 * with the rules that decide who may touch them. A static list gives each synced table its columns
 * and its class of writers, and one loop turns the entries into registrations. The rules keep no
 * membership of their own but ask SharedLedgerGroups for the caller's role at each check. The
 * groups object therefore has to be registered before the rules that capture it.
 */
#include "shared_ledger_tables.h"

#include "dev_backend.h"
#include "shared_ledger_demo_page.h"
#include "shared_ledger_groups.h"
#include "shared_ledger_membership.h"

#include <QDateTime>

namespace quillet::devbackend {

namespace {

// Who may write a table's rows beside reading them.
enum class SharedWriters {
    creators,  // any member their own rows; owner and admin every row
    managers,  // owner and admin
    actors,    // insert only, in the caller's own name
};

struct SharedTableColumns {
    const char* table;
    SharedWriters writers;
    const char* columns;
};

// Adjacent literals are joined as they stand, so the trailing space is needed: without it
// source_device:text and a following name:text would fuse into source_device:textname:text. The
// times come last in an entry and need none.
#define QUILLET_SHARED_ROW_COLUMNS "group_id:text! cloud_id:text! sync_version source_device:text "
#define QUILLET_SHARED_TIMES "created_at:timestamp updated_at:timestamp deleted_at:timestamp"

// A new entry is registered and listed by sharedLedgerDataTables without further code, but its key
// is group_id plus cloud_id unless keyOfSharedTable names the table.
const SharedTableColumns kSharedTables[] = {
    {"sync_shared_expenses", SharedWriters::creators, QUILLET_SHARED_ROW_COLUMNS
     "shared_category_id:text created_by_user_id:text updated_by_user_id:text store:text amount:number date "
     "original_text:text image_path:text items memo:text is_fixed_expense fixed_expense_id:text is_installment "
     "installment_months installment_current installment_group_id:text is_early_payoff is_excluded_from_budget "
     "input_source:text ai_suggested_category_id:text payment_method_id:text image_uploaded_at:timestamp "
     "image_purged_at:timestamp " QUILLET_SHARED_TIMES},
    {"sync_shared_expense_attachments", SharedWriters::creators, QUILLET_SHARED_ROW_COLUMNS
     "expense_cloud_id:text created_by_user_id:text type:text file_name:text image_uploaded_at:timestamp "
     "image_purged_at:timestamp " QUILLET_SHARED_TIMES},
    {"sync_shared_incomes", SharedWriters::creators, QUILLET_SHARED_ROW_COLUMNS
     "shared_income_category_id:text created_by_user_id:text amount:number date source:text memo:text "
     "is_fixed_income fixed_income_id:text " QUILLET_SHARED_TIMES},
    {"sync_shared_income_categories", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "name:text icon_name:text sort_order is_seed " QUILLET_SHARED_TIMES},
    {"sync_shared_categories", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "name:text emoji:text sort_order is_default budget_amount " QUILLET_SHARED_TIMES},
    {"sync_shared_category_budget_history", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "shared_category_id:text budget_amount " QUILLET_SHARED_TIMES},
    {"sync_shared_budgets", SharedWriters::managers, "group_id:text! sync_version source_device:text "
     "monthly_budget income fixed_expenses start_day use_last_day_of_month daily_seed_amount rollover_enabled "
     "included_category_ids budget_type:text total_budget period_start_date period_end_date " QUILLET_SHARED_TIMES},
    {"sync_shared_budget_history", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "budget start_day use_last_day_of_month daily_seed_amount rollover_enabled included_category_ids "
     "budget_type:text " QUILLET_SHARED_TIMES},
    {"sync_shared_custom_budgets", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "name:text emoji:text amount:number category_ids period_type:text start_date end_date recur_interval_days "
     "rollover_enabled " QUILLET_SHARED_TIMES},
    {"sync_shared_custom_budget_history", SharedWriters::managers, QUILLET_SHARED_ROW_COLUMNS
     "custom_budget_cloud_id:text amount:number category_ids rollover_enabled effective_from " QUILLET_SHARED_TIMES},
    {"sync_shared_activity", SharedWriters::actors, "id:text! group_id:text! sync_version actor_user_id:text! action:text! "
     "target_kind:text target_cloud_id:text summary_store:text summary_amount:number summary_date created_at:timestamp"},
};

#undef QUILLET_SHARED_ROW_COLUMNS
#undef QUILLET_SHARED_TIMES

// Most keys include the group, so two groups may hold the same cloud_id. sync_shared_budgets has
// no cloud_id column and thus keeps a single row per group; activity rows carry an id of their
// own.
QStringList keyOfSharedTable(const QString& table) {
    if (table == QLatin1String("sync_shared_budgets")) return {QStringLiteral("group_id")};
    if (table == QLatin1String("sync_shared_activity")) return {QStringLiteral("id")};
    return {QStringLiteral("group_id"), QStringLiteral("cloud_id")};
}

// Checks membership first, then the operation, then the table's writers. For example, a plain
// member u2 may read an expense created by u1 but not write it, while an admin may do both.
bool sharedRowAllowed(const SharedLedgerGroups& groups, SharedWriters writers, const QString& userId, const Json& row,
                      TableOperation operation) {
    const QString role = groups.activeRole(jsonString(row.value("group_id", Json())), userId);
    // Comes before the creator check below, so someone who has left the group loses access even to
    // the rows they created.
    if (role.isEmpty()) return false;
    // Rows are soft-deleted; nobody removes one over REST.
    if (operation == TableOperation::remove) return false;
    if (operation == TableOperation::read) return true;
    switch (writers) {
    case SharedWriters::creators:
        return SharedLedgerGroups::manages(role) || jsonString(row.value("created_by_user_id", Json())) == userId;
    case SharedWriters::managers:
        return SharedLedgerGroups::manages(role);
    case SharedWriters::actors:
        // Managers get no exception here: an owner can neither change an activity entry nor insert
        // one under another user's id.
        return operation == TableOperation::insert && jsonString(row.value("actor_user_id", Json())) == userId;
    }
    return false;
}

}  // namespace

QStringList sharedLedgerDataTables() {
    QStringList tables;
    for (const SharedTableColumns& table : kSharedTables) tables.append(QLatin1String(table.table));
    // Not in kSharedTables, so the loop does not yield it and it has to be named here.
    tables.append(QStringLiteral("sync_shared_payment_methods"));
    return tables;
}

void registerSharedLedgerTables(DevBackend& backend) {
    registerSharedLedgerGroups(backend);
    registerSharedLedgerDemoPage(backend);
    // The rules below capture this raw pointer and run after this function has returned, so the
    // object must live as long as the registrations.
    SharedLedgerGroups* groups = &SharedLedgerGroups::of(backend);
    // From here on isMember also accepts whoever holds an active role, beside those set with
    // addMember. The membership object must already be a child of the backend, or of() fails its
    // assertion.
    SharedLedgerMembership::of(backend).setLookup(
        [groups](const QString& groupId, const QString& userId) { return !groups->activeRole(groupId, userId).isEmpty(); });

    // Refuses reads as well, so under this rule no caller gets at the member and invite rows
    // directly; the group procedures serve them.
    const auto none = [](const QString&, const Json&, TableOperation) { return false; };
    // Groups are read by their active members while active; only the procedures write them.
    backend.registerTable({.name = QStringLiteral("shared_groups"),
                           .ownerColumn = QString(),
                           .columns = columnsOf("id:text! name:text! owner_user_id:text! status:text! created_at:timestamp "
                                                "updated_at:timestamp deleted_at:timestamp deleted_by_user_id:text "
                                                "purge_after_at:timestamp"),
                           .accessRule = [groups](const QString& userId, const Json& row, TableOperation operation) {
                               // A group's own row names the group in id, not group_id, so
                               // sharedRowAllowed would look in the wrong column here.
                               return operation == TableOperation::read &&
                                      !groups->activeRole(jsonString(row.value("id", Json())), userId).isEmpty();
                           }});
    backend.registerTable({.name = QStringLiteral("shared_group_members"),
                           .primaryKey = {QStringLiteral("group_id"), QStringLiteral("user_id")},
                           .ownerColumn = QString(),
                           .columns = columnsOf("group_id:text! user_id:text! role:text! status:text! joined_at:timestamp "
                                                "created_at:timestamp updated_at:timestamp"),
                           .accessRule = none});
    backend.registerTable({.name = QStringLiteral("shared_group_invites"),
                           .primaryKey = {QStringLiteral("invite_code")},
                           .ownerColumn = QString(),
                           .columns = columnsOf("invite_code:text! group_id:text! created_by_user_id:text! "
                                                "expires_at:timestamp! used_at:timestamp used_by_user_id:text "
                                                "created_at:timestamp"),
                           .accessRule = none});

    for (const SharedTableColumns& table : kSharedTables) {
        const QString name = QLatin1String(table.table);
        const SharedWriters writers = table.writers;
        backend.registerTable(
            {.name = name,
             .primaryKey = keyOfSharedTable(name),
             .ownerColumn = QString(),
             .syncVersioned = true,
             .columns = columnsOf(table.columns),
             .accessRule = [groups, writers](const QString& userId, const Json& row, TableOperation operation) {
                 return sharedRowAllowed(*groups, writers, userId, row, operation);
             },
             .fillDefaults = [&backend, writers](Json& row, const QString& userId) {
                 // Uses the backend's clock, in UTC with milliseconds: a backend time of 0 gives
                 // 1970-01-01T00:00:00.000Z. Only absent fields are filled, so a value already in
                 // the row stays, even a null.
                 const std::string now = toStd(QDateTime::fromMSecsSinceEpoch(backend.nowMs(), Qt::UTC).toString(Qt::ISODateWithMs));
                 if (!row.contains("created_at")) row["created_at"] = now;
                 // The activity table has no updated_at, deleted_at or created_by_user_id column,
                 // so its rows must stop here.
                 if (writers == SharedWriters::actors) return;
                 if (!row.contains("updated_at")) row["updated_at"] = now;
                 if (!row.contains("deleted_at")) row["deleted_at"] = nullptr;
                 // The creator defaults to the caller, as the hosted column's default does.
                 if (writers == SharedWriters::creators && !row.contains("created_by_user_id") && !userId.isEmpty())
                     row["created_by_user_id"] = toStd(userId);
             }});
    }

    // Receipt images: a user's own under their id, a group's under "g/<group>/" for its active members.
    backend.registerBucket({.name = QStringLiteral("expense-images"), .accessRule = [groups](const QString& userId, const QString& path) {
                                // Needed before the comparison below: a path starting with a slash
                                // has an empty first part, which would equal an empty user id.
                                if (userId.isEmpty()) return false;
                                const QString first = path.section(QLatin1Char('/'), 0, 0);
                                if (first == userId) return true;
                                // For g/abc/r.jpg the first part is g and the second, abc, is the
                                // group asked about. Any active role passes, and the rule is given
                                // no operation, so it answers alike for reading and writing.
                                return first == QLatin1String("g") && !groups->activeRole(path.section(QLatin1Char('/'), 1, 1), userId).isEmpty();
                            }});
}

}  // namespace quillet::devbackend
