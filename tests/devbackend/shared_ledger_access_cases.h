#pragma once

#include <QString>

#include <ostream>

// The access rules of the shared-ledger tables as one table of cases, run
// against the development backend and against the hosted schema alike.
namespace quillet::shared_access {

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
    return "?";
}

// What a request came to: the rows it answered or touched, or the code it was refused with.
struct AccessOutcome {
    int rows = 0;
    QString code;
    bool operator==(const AccessOutcome&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const AccessOutcome& outcome) {
    return outcome.code.isEmpty() ? out << outcome.rows << " rows" : out << "refused " << outcome.code.toStdString();
}

inline constexpr int kAllSeeded = -1;
inline AccessOutcome rowsOf(int count) { return {count, {}}; }
inline AccessOutcome refused(const char* code = "42501") { return {0, QString::fromLatin1(code)}; }

enum class Writers { creators, managers, actors };
struct SharedTable {
    const char* name;
    Writers writers;
};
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
    AccessOutcome actors;
};
inline const AccessOutcome kAll = rowsOf(kAllSeeded);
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

}  // namespace quillet::shared_access
