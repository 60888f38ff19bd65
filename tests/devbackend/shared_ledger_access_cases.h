/*
 * Holds the expected access rules as data: who may do what to the tables of a shared ledger, and
 * which procedure calls are refused with which word. A test takes a caller and an operation from a
 * row, makes the request and compares the outcome with the one stored here. Users and groups do
 * not exist yet when the tables are initialised, so procedure arguments are stored as functions
 * that receive the group id and the user ids at run time. The access rows share one group and see
 * each other's writes.
 */
#pragma once

#include "base/json.h"

#include <QString>

#include <functional>
#include <map>
#include <ostream>

// The access rules of the shared-ledger tables as one table of cases, run
// against the development backend and against the hosted schema alike.
namespace quillet::shared_access {

// Callers are told apart by their standing in the group under test. An outsider and a removed
// member are both signed in, and differ in whether they ever belonged to it. signedOut has no
// session, and the procedure cases expect a bare code for it, not the word not_authorized.
enum class Who { owner, admin, member, outsider, removed, signedOut };
inline const Who kEveryone[] = {Who::owner, Who::admin, Who::member, Who::outsider, Who::removed, Who::signedOut};

inline const char* nameOf(Who who) {
    switch (who) {
    case Who::owner: return "owner";
    case Who::admin: return "admin";
    case Who::member: return "member";
    case Who::outsider: return "outsider";
    case Who::removed: return "removed";
    case Who::signedOut: return "signed out";
    }
    // Reached just for a value outside the enumerators. With no default label, compilers can warn
    // when a new caller is not named above.
    return "?";
}

// What a request came to: the rows it answered or touched, or the code it was refused with.
struct AccessOutcome {
    // Stays 0 when the request is refused, so the code is what tells a refusal from a request that
    // matched nothing.
    int rows = 0;
    QString code;
    // Compares both members: refused() is {0, "42501"} and rowsOf(0) is {0, ""}, so a write that
    // silently matches no row does not pass for a refusal, nor the other way round.
    bool operator==(const AccessOutcome&) const = default;
};
// GoogleTest finds this through argument-dependent lookup and prints a mismatch as "2 rows" or
// "refused 42501", so it has to stay in the namespace of AccessOutcome.
inline std::ostream& operator<<(std::ostream& out, const AccessOutcome& outcome) {
    return outcome.code.isEmpty() ? out << outcome.rows << " rows" : out << "refused " << outcome.code.toStdString();
}

// Stands for as many rows as were seeded, a number that differs by table. No request can answer -1
// rows, so the test has to put the real count in its place before it compares.
inline constexpr int kAllSeeded = -1;
inline AccessOutcome rowsOf(int count) { return {count, {}}; }
// 42501 is PostgreSQL's code for insufficient privilege.
inline AccessOutcome refused(const char* code = "42501") { return {0, QString::fromLatin1(code)}; }

// Picks the column of AccessCase that applies to a table. The test compares with creators and
// managers and takes actors for whatever is left, so a further value needs its own column and its
// own branch there.
enum class Writers { creators, managers, actors };
struct SharedTable {
    const char* name;
    Writers writers;
};
// sync_shared_budgets differs from the other managed tables: it has one row a group, found by
// group_id without a cloud_id. The test recognises it, and the activity log, by name, so a rename
// here has to be made in those comparisons too.
inline const SharedTable kTables[] = {
    {"sync_shared_expenses", Writers::creators},
    {"sync_shared_incomes", Writers::creators},
    {"sync_shared_expense_attachments", Writers::creators},
    {"sync_shared_categories", Writers::managers},
    {"sync_shared_income_categories", Writers::managers},
    {"sync_shared_category_budget_history", Writers::managers},
    {"sync_shared_budgets", Writers::managers},
    {"sync_shared_budget_history", Writers::managers},
    {"sync_shared_custom_budgets", Writers::managers},
    {"sync_shared_custom_budget_history", Writers::managers},
    {"sync_shared_activity", Writers::actors},
};

enum class Op {
    read,            // every row of the table
    insertOwn,       // a new row in the caller's own name
    insertForOwner,  // a new row in the owner's name
    patchOwnerRow,   // soft delete of the row the owner wrote
    patchSecondRow,  // soft delete of the row the member (managed tables: the admin) wrote
    upsertOwnerRow,  // the owner's row sent again
    hardDelete,      // DELETE of the owner's row
};

// The access rules as one table: per operation and caller, the outcome on
// the tables any member writes their own rows of, on those only the owner
// and admins write, and on the activity log.
struct AccessCase {
    Op op;
    Who who;
    AccessOutcome creators;
    AccessOutcome managers;
    // The log takes new rows in the caller's own name and nothing else: the owner patches 0 rows
    // of it and has an upsert refused, and an admin writing in the owner's name is refused as
    // well.
    AccessOutcome actors;
};
// Defined before the table because kAccessCases copies it during its own initialisation, which
// follows the order of definition.
inline const AccessOutcome kAll = rowsOf(kAllSeeded);
// Reads, patches and deletes that are not allowed answer zero rows without an error, while
// forbidden inserts and upserts fail with 42501. A member who patches the owner's expense
// therefore gets rowsOf(0), and the same member sending that row as an upsert gets refused(). Keep
// the read rows at the top: the three successful insertOwn cases alone would raise a creators
// table from 2 rows to 5.
inline const AccessCase kAccessCases[] = {
    {Op::read, Who::owner, kAll, kAll, kAll},
    {Op::read, Who::admin, kAll, kAll, kAll},
    {Op::read, Who::member, kAll, kAll, kAll},
    {Op::read, Who::outsider, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::read, Who::removed, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::read, Who::signedOut, rowsOf(0), rowsOf(0), rowsOf(0)},

    {Op::insertOwn, Who::owner, rowsOf(1), rowsOf(1), rowsOf(1)},
    {Op::insertOwn, Who::admin, rowsOf(1), rowsOf(1), rowsOf(1)},
    {Op::insertOwn, Who::member, rowsOf(1), refused(), rowsOf(1)},
    {Op::insertOwn, Who::outsider, refused(), refused(), refused()},
    {Op::insertOwn, Who::removed, refused(), refused(), refused()},
    {Op::insertOwn, Who::signedOut, refused(), refused(), refused()},

    {Op::insertForOwner, Who::owner, rowsOf(1), rowsOf(1), rowsOf(1)},
    {Op::insertForOwner, Who::admin, rowsOf(1), rowsOf(1), refused()},
    {Op::insertForOwner, Who::member, refused(), refused(), refused()},
    {Op::insertForOwner, Who::outsider, refused(), refused(), refused()},
    {Op::insertForOwner, Who::removed, refused(), refused(), refused()},
    {Op::insertForOwner, Who::signedOut, refused(), refused(), refused()},

    {Op::patchOwnerRow, Who::owner, rowsOf(1), rowsOf(1), rowsOf(0)},
    {Op::patchOwnerRow, Who::admin, rowsOf(1), rowsOf(1), rowsOf(0)},
    {Op::patchOwnerRow, Who::member, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::patchOwnerRow, Who::outsider, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::patchOwnerRow, Who::removed, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::patchOwnerRow, Who::signedOut, rowsOf(0), rowsOf(0), rowsOf(0)},

    {Op::patchSecondRow, Who::owner, rowsOf(1), rowsOf(1), rowsOf(0)},
    {Op::patchSecondRow, Who::admin, rowsOf(1), rowsOf(1), rowsOf(0)},
    {Op::patchSecondRow, Who::member, rowsOf(1), rowsOf(0), rowsOf(0)},
    {Op::patchSecondRow, Who::outsider, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::patchSecondRow, Who::removed, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::patchSecondRow, Who::signedOut, rowsOf(0), rowsOf(0), rowsOf(0)},

    {Op::upsertOwnerRow, Who::owner, rowsOf(1), rowsOf(1), refused()},
    {Op::upsertOwnerRow, Who::admin, rowsOf(1), rowsOf(1), refused()},
    {Op::upsertOwnerRow, Who::member, refused(), refused(), refused()},
    {Op::upsertOwnerRow, Who::outsider, refused(), refused(), refused()},
    {Op::upsertOwnerRow, Who::removed, refused(), refused(), refused()},
    {Op::upsertOwnerRow, Who::signedOut, refused(), refused(), refused()},

    {Op::hardDelete, Who::owner, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::hardDelete, Who::member, rowsOf(0), rowsOf(0), rowsOf(0)},
    {Op::hardDelete, Who::outsider, rowsOf(0), rowsOf(0), rowsOf(0)},
};


// One procedure call of one caller on a fresh household group; `refusal` is
// the expected word of the message (or, for a caller nobody signed in, the
// code), empty for a success.
struct ProcedureCase {
    const char* procedure;
    Who who;
    // Plain functions such as groupArg and closures such as those of withMember both fit this
    // signature, so a row can name either one directly.
    std::function<Json(const QString& group, const std::map<Who, QString>& ids)> args;
    const char* refusal;
    // Who leaves the group first: the owner; the owner and then the admin
    // (Who::admin); nobody (Who::signedOut).
    Who before = Who::signedOut;
};

// Leaves the ids unused but takes them, so that it fits ProcedureCase::args.
inline Json groupArg(const QString& group, const std::map<Who, QString>&) { return Json{{"p_group_id", toStd(group)}}; }
// The target is captured by value because the closure outlives this call. Its id is looked up when
// the closure runs, and ids.at throws if that caller was not put into the map.
inline auto withMember(Who target) {
    return [target](const QString& group, const std::map<Who, QString>& ids) {
        return Json{{"p_group_id", toStd(group)}, {"p_member_user_id", toStd(ids.at(target))}};
    };
}
// Keeps the role as a bare pointer, so pass a string literal or something else that lives as long
// as the table.
inline auto withRole(Who target, const char* role) {
    return [target, role](const QString& group, const std::map<Who, QString>& ids) {
        return Json{{"p_group_id", toStd(group)}, {"p_member_user_id", toStd(ids.at(target))}, {"p_role", role}};
    };
}
// Same pattern as withMember under another parameter name. The names matter: a call with a name
// the procedure does not know is refused for its form (PGRST202) before the rule under test is
// reached.
inline auto withNewOwner(Who target) {
    return [target](const QString& group, const std::map<Who, QString>& ids) {
        return Json{{"p_group_id", toStd(group)}, {"p_new_owner_user_id", toStd(ids.at(target))}};
    };
}
// The closure owns a copy of the name, so the temporaries in the table, such as the string of 61
// letters, may go once the row is built.
inline auto withName(QString name) {
    return [name](const QString& group, const std::map<Who, QString>&) { return Json{{"p_group_id", toStd(group)}, {"p_name", toStd(name)}}; };
}
// The cases mark the limits: 1 and 168 hours (seven days) are accepted, 0 and 169 are refused.
inline auto withHours(int hours) {
    return [hours](const QString& group, const std::map<Who, QString>&) {
        return Json{{"p_group_id", toStd(group)}, {"p_expires_in_hours", hours}};
    };
}
// Both ids must match the categories that the test writes into each fresh group: the expense sits
// in cat-a and cat-b is to receive it.
inline Json categoryMove(const QString& group, const std::map<Who, QString>&) {
    return Json{{"p_group_id", toStd(group)}, {"p_category_id", "cat-a"}, {"p_move_to_category_id", "cat-b"}};
}

// One word covers outsiders, former members and active members whose role is too low, as well as
// targets the caller may not act on.
inline const char* const kNo = "not_authorized";
// A name of 60 letters passes and one of 61 fails, as does one of blanks alone. Role names are
// matched exactly: "admin" is accepted, "Admin" is not. The claim rows turn on who left before:
// while the owner is active neither admin nor member can claim; with the owner gone the admin can
// and the member gets admin_priority; with both gone the member can.
inline const ProcedureCase kProcedureCases[] = {
    {"list_shared_ledger_members_v1", Who::owner, groupArg, ""},
    {"list_shared_ledger_members_v1", Who::member, groupArg, ""},
    {"list_shared_ledger_members_v1", Who::outsider, groupArg, kNo},
    {"list_shared_ledger_members_v1", Who::removed, groupArg, kNo},
    {"list_shared_ledger_members_v1", Who::signedOut, groupArg, "42501"},

    {"create_shared_ledger_invite_v1", Who::owner, withHours(168), ""},
    {"create_shared_ledger_invite_v1", Who::admin, withHours(1), ""},
    {"create_shared_ledger_invite_v1", Who::member, withHours(168), kNo},
    {"create_shared_ledger_invite_v1", Who::outsider, withHours(168), kNo},
    {"create_shared_ledger_invite_v1", Who::removed, withHours(168), kNo},
    {"create_shared_ledger_invite_v1", Who::signedOut, withHours(168), "42501"},
    {"create_shared_ledger_invite_v1", Who::owner, withHours(169), "invalid_expires_in_hours"},
    {"create_shared_ledger_invite_v1", Who::owner, withHours(0), "invalid_expires_in_hours"},

    {"rename_shared_ledger_group_v1", Who::owner, withName(QStringLiteral(" Home ")), ""},
    {"rename_shared_ledger_group_v1", Who::admin, withName(QString(60, QLatin1Char('a'))), ""},
    {"rename_shared_ledger_group_v1", Who::owner, withName(QString(61, QLatin1Char('a'))), "invalid_group_name"},
    {"rename_shared_ledger_group_v1", Who::owner, withName(QStringLiteral("   ")), "invalid_group_name"},
    {"rename_shared_ledger_group_v1", Who::member, withName(QStringLiteral("Home")), kNo},
    {"rename_shared_ledger_group_v1", Who::outsider, withName(QStringLiteral("Home")), kNo},

    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::member, "admin"), ""},
    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::admin, "member"), ""},
    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::member, "owner"), "invalid_member_role"},
    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::member, "Admin"), "invalid_member_role"},
    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::owner, "member"), kNo},
    {"update_shared_ledger_member_role_v1", Who::owner, withRole(Who::removed, "admin"), kNo},
    {"update_shared_ledger_member_role_v1", Who::admin, withRole(Who::member, "admin"), kNo},
    {"update_shared_ledger_member_role_v1", Who::member, withRole(Who::member, "admin"), kNo},

    {"transfer_shared_ledger_owner_v1", Who::owner, withNewOwner(Who::member), ""},
    {"transfer_shared_ledger_owner_v1", Who::owner, withNewOwner(Who::outsider), kNo},
    {"transfer_shared_ledger_owner_v1", Who::owner, withNewOwner(Who::removed), kNo},
    {"transfer_shared_ledger_owner_v1", Who::admin, withNewOwner(Who::admin), kNo},
    {"transfer_shared_ledger_owner_v1", Who::member, withNewOwner(Who::member), kNo},

    {"remove_shared_ledger_member_v1", Who::owner, withMember(Who::admin), ""},
    {"remove_shared_ledger_member_v1", Who::owner, withMember(Who::member), ""},
    {"remove_shared_ledger_member_v1", Who::admin, withMember(Who::member), ""},
    {"remove_shared_ledger_member_v1", Who::admin, withMember(Who::owner), kNo},
    {"remove_shared_ledger_member_v1", Who::admin, withMember(Who::admin), kNo},
    {"remove_shared_ledger_member_v1", Who::member, withMember(Who::admin), kNo},
    {"remove_shared_ledger_member_v1", Who::owner, withMember(Who::owner), kNo},
    {"remove_shared_ledger_member_v1", Who::outsider, withMember(Who::member), kNo},

    {"leave_shared_ledger_group_v1", Who::member, groupArg, ""},
    {"leave_shared_ledger_group_v1", Who::owner, groupArg, ""},
    {"leave_shared_ledger_group_v1", Who::removed, groupArg, kNo},
    {"leave_shared_ledger_group_v1", Who::outsider, groupArg, kNo},

    {"delete_shared_ledger_group_v1", Who::owner, groupArg, ""},
    {"delete_shared_ledger_group_v1", Who::admin, groupArg, kNo},
    {"delete_shared_ledger_group_v1", Who::member, groupArg, kNo},
    {"delete_shared_ledger_group_v1", Who::outsider, groupArg, kNo},
    {"restore_shared_ledger_group_v1", Who::admin, groupArg, kNo},
    {"restore_shared_ledger_group_v1", Who::outsider, groupArg, kNo},
    {"permanently_delete_shared_ledger_group_v1", Who::admin, groupArg, kNo},
    {"permanently_delete_shared_ledger_group_v1", Who::member, groupArg, kNo},
    {"permanently_delete_shared_ledger_group_v1", Who::outsider, groupArg, kNo},
    {"permanently_delete_shared_ledger_group_v1", Who::owner, groupArg, ""},

    {"claim_shared_ledger_ownership_v1", Who::admin, groupArg, "owner_still_active"},
    {"claim_shared_ledger_ownership_v1", Who::member, groupArg, "owner_still_active"},
    {"claim_shared_ledger_ownership_v1", Who::member, groupArg, "admin_priority", Who::owner},
    {"claim_shared_ledger_ownership_v1", Who::admin, groupArg, "", Who::owner},
    {"claim_shared_ledger_ownership_v1", Who::member, groupArg, "", Who::admin},
    {"claim_shared_ledger_ownership_v1", Who::outsider, groupArg, kNo, Who::owner},
    {"claim_shared_ledger_ownership_v1", Who::removed, groupArg, kNo, Who::owner},

    {"delete_shared_category_moving_expenses_v1", Who::owner, categoryMove, ""},
    {"delete_shared_category_moving_expenses_v1", Who::admin, categoryMove, ""},
    {"delete_shared_category_moving_expenses_v1", Who::member, categoryMove, kNo},
    {"delete_shared_category_moving_expenses_v1", Who::outsider, categoryMove, kNo},
};

}  // namespace quillet::shared_access
