#pragma once

#include "dev_types.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace quillet::devbackend {

class DevBackend;

// Shared ledgers: the groups, their members and invites, reached only
// through the group procedures, and the role each caller holds in a group,
// which the access rules of every shared table ask.
class SharedLedgerGroups : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxActiveMembers = 10;
    static constexpr int kMaxInviteHours = 168;
    static constexpr qint64 kRetentionMs = 30LL * 24 * 3600 * 1000;
    static constexpr int kMaxNameLength = 60;

    explicit SharedLedgerGroups(DevBackend& backend);
    static SharedLedgerGroups& of(DevBackend& backend);

    // "owner", "admin" or "member" of an active member of an active group;
    // empty for everyone else (left, removed, outsiders, a deleted group).
    QString activeRole(const QString& groupId, const QString& userId) const;
    // After rows changed behind the procedures' back (a rolled back call).
    void forgetRoles() { _rolesValid = false; }
    static bool manages(const QString& role) { return role == QLatin1String("owner") || role == QLatin1String("admin"); }

    Json createGroup(const ProcedureCall& call);
    Json createInvite(const ProcedureCall& call);
    Json acceptInvite(const ProcedureCall& call);
    Json listMembers(const ProcedureCall& call);
    Json leaveGroup(const ProcedureCall& call);
    Json deleteGroup(const ProcedureCall& call);
    Json restoreGroup(const ProcedureCall& call);
    Json purgeGroup(const ProcedureCall& call);
    Json listDeletedGroups(const ProcedureCall& call);
    Json renameGroup(const ProcedureCall& call);
    Json claimOwnership(const ProcedureCall& call);
    Json transferOwnership(const ProcedureCall& call);
    Json updateMemberRole(const ProcedureCall& call);
    Json removeMember(const ProcedureCall& call);
    Json deleteCategoryMovingExpenses(const ProcedureCall& call);

private:
    Json group(const QString& groupId) const;
    Json membership(const QString& groupId, const QString& userId) const;
    void writeMembership(Json row);
    void writeGroup(Json row);
    QString nowText(qint64 offsetMs = 0) const;
    QString requireRole(const QString& groupId, const QString& userId) const;

    DevBackend& _backend;
    // (group, user) -> role of the active members of active groups; rebuilt
    // after any change of a group or a membership.
    mutable QHash<QString, QString> _roles;
    mutable bool _rolesValid = false;
    mutable QString _lastGroup;
    mutable QString _lastUser;
    mutable QString _lastRole;
};

void registerSharedLedgerGroups(DevBackend& backend);

}  // namespace quillet::devbackend
