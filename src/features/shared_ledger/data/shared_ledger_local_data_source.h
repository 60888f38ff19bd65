#pragma once

#include "features/shared_ledger/domain/shared_ledger_group.h"

#include <QList>
#include <QString>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class Database;
class ExpenseDatabase;

// The local side of the shared-ledger groups: keeps `shared_groups` and
// `shared_members` in step with what the backend accepted, answers which
// groups are active for a user, and hides or purges a group's rows in the
// group-scoped mirror tables when the group stops being available. Each
// operation takes one local stamp, so every row it writes carries the same
// time; multi-statement changes run in one transaction. Database errors
// reach the caller.
class SharedLedgerLocalDataSource {
public:
    explicit SharedLedgerLocalDataSource(ExpenseDatabase& database);

    // The user's active groups (group and membership active, neither
    // deleted), most recently updated first.
    QCoro::Task<QList<SharedLedgerGroup>> getActiveGroups(QString userId);
    // Makes the user's active groups equal to the list: the memberships of
    // groups not listed end as "removed" and their data is hidden; a listed
    // group's membership is rewritten (owner, else member).
    QCoro::Task<void> replaceActiveGroupsForUser(QList<SharedLedgerGroup> groups, QString userId);
    // Adds or refreshes the groups and the user's memberships, keeping a
    // known admin role.
    QCoro::Task<void> upsertGroupsForUser(QList<SharedLedgerGroup> groups, QString userId);
    // A new group, its owner and an empty budget row (an existing one wins).
    QCoro::Task<void> upsertCreatedGroup(SharedLedgerGroup group, QString userId);
    QCoro::Task<void> markGroupLeft(QString groupId, QString userId);
    // The group is "deleted" and purged 30 days after the stamp; its data is hidden.
    QCoro::Task<void> markGroupDeleted(std::optional<QString> deletingUserId, QString groupId);
    // Data hidden before stays hidden until the repositories write it again.
    QCoro::Task<void> markGroupRestored(QString groupId);
    // Every mirror row of the group goes, its attachment rows excepted.
    QCoro::Task<void> purgeGroup(QString groupId);
    QCoro::Task<void> updateGroupName(QString groupId, QString name);
    // An empty previous owner (none was named) leaves the other memberships.
    QCoro::Task<void> markOwnerTransferred(QString groupId, QString newOwnerUserId, QString previousOwnerUserId);
    // Only an active membership takes the role.
    QCoro::Task<void> markMemberRoleUpdated(QString groupId, QString userId, QString role);
    QCoro::Task<void> markMemberRemoved(QString groupId, QString userId);

private:
    static void hideGroupScopedCache(Database& database, const QString& groupId, const QString& stamp);
    static std::optional<QString> existingMemberRole(Database& database, const QString& groupId, const QString& userId);
    static void writeGroupRow(Database& database, const SharedLedgerGroup& group, const QString& stamp);
    static void writeMembership(Database& database, const QString& groupId, const QString& userId, const QString& role,
                                const QString& stamp);
    static SharedLedgerGroup groupOfRow(const class Row& row);

    ExpenseDatabase& _database;
};

}  // namespace quillet
