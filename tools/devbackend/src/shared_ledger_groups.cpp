/*
 * Carries out the shared ledger procedures, from creating and joining a group to changing roles,
 * handing over ownership, deleting and restoring. A handler checks parameters, permission and
 * state before its first write. Permission mostly comes from activeRole, which answers from a
 * cache built out of the group and member rows; writeGroup and writeMembership stamp updated_at
 * and drop that cache. The lookups group and membership read the rows themselves, whatever their
 * status. Registration runs each handler in a transaction and forgets the cached roles when it
 * throws.
 */
#include "shared_ledger_groups.h"

#include "auth_service.h"
#include "dev_backend.h"
#include "shared_ledger_tables.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

namespace quillet::devbackend {

namespace {

const QString kGroupsTable = QStringLiteral("shared_groups");
const QString kMembersTable = QStringLiteral("shared_group_members");
const QString kInvitesTable = QStringLiteral("shared_group_invites");

QString groupUtcText(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

qint64 groupMsOf(const Json& text) {
    const QDateTime parsed = QDateTime::fromString(jsonString(text), Qt::ISODateWithMs);
    // A text that does not parse gives 0, the start of 1970. An invite with such an expiry counts
    // as expired, and a group with such a purge time can no longer be restored.
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
}

// The line break keeps the two ids apart; without it "ab" with "c" and "a" with "bc" would share a
// key.
QString roleKey(const QString& groupId, const QString& userId) { return groupId + QLatin1Char('\n') + userId; }

DevError notAuthorized() { return DevError(403, QStringLiteral("42501"), QStringLiteral("not_authorized")); }
// P0001 is PostgreSQL's code for an exception raised by a procedure. Refusals share it, so a
// client tells them apart by the word in the message.
DevError refusal(const char* word) { return DevError(400, QStringLiteral("P0001"), QString::fromLatin1(word)); }

// The parameters a procedure takes, as the hosted schema's signature does:
// an unknown or missing one finds no function; a value of the wrong type is
// refused as the parameter's type refuses it.
void expectParams(const ProcedureCall& call, const char* name, std::initializer_list<const char*> required,
                  std::initializer_list<const char*> optional = {}) {
    const auto known = [&](const std::string& key) {
        // The key is a std::string, so == compares the characters and not the pointers.
        return std::any_of(required.begin(), required.end(), [&](const char* p) { return key == p; }) ||
               std::any_of(optional.begin(), optional.end(), [&](const char* p) { return key == p; });
    };
    const auto notFound = [name] {
        return DevError(404, QStringLiteral("PGRST202"),
                        QStringLiteral("Could not find the function public.%1 in the schema cache").arg(QLatin1String(name)));
    };
    for (auto it = call.args.begin(); it != call.args.end(); ++it) {
        if (!known(it.key())) throw notFound();
    }
    for (const char* parameter : required) {
        // Looks for the key only. A required parameter given as null passes here and becomes an
        // empty text in textParam.
        if (!call.args.contains(parameter)) throw notFound();
    }
}

QString textParam(const ProcedureCall& call, const char* parameter) {
    // The call returns a temporary, and binding it to a const reference keeps it alive to the end
    // of the function.
    const Json& value = call.args.value(parameter, Json());
    // Null and absent both read as empty. For a group id this ends in not_authorized, because
    // activeRole gives no role for an empty id.
    if (value.is_null()) return {};
    if (!value.is_string()) {
        // The value is cut to 80 characters, so a large object is not sent back whole.
        throw DevError(400, QStringLiteral("22P02"), QStringLiteral("invalid input syntax for type text: %1")
                                                          .arg(QString::fromStdString(value.dump()).left(80)));
    }
    return QString::fromStdString(value.get<std::string>());
}

QString validGroupName(const ProcedureCall& call) {
    const QString name = textParam(call, "p_name").trimmed();
    // Measured after trimming: a name of spaces is refused as empty, and outer spaces do not count
    // towards the limit. The size is in UTF-16 units, so an emoji usually counts as two or more.
    if (name.isEmpty() || name.size() > SharedLedgerGroups::kMaxNameLength) throw refusal("invalid_group_name");
    return name;
}

QString newInviteCode() {
    // I, O, 0 and 1 are left out, as they are easily mistaken for one another. Letters are upper
    // case only, which lets acceptInvite raise the case of what was typed.
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    // sizeof counts the closing zero byte, so 33 less 1 leaves 32 characters and indexes from 0 to
    // 31. Eight places give 32 to the power of 8, about 1.1 trillion codes.
    for (int i = 0; i < 8; ++i) code.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]));
    return code;
}

int roleRank(const QString& role) {
    if (role == QLatin1String("owner")) return 0;
    if (role == QLatin1String("admin")) return 1;
    // A role that is not known sorts with the members.
    return 2;
}

}  // namespace

SharedLedgerGroups::SharedLedgerGroups(DevBackend& backend) : QObject(&backend), _backend(backend) {
    // The name is how the static lookup below finds this object among the backend's children, so
    // the two texts must stay equal. The backend is also the parent and deletes the object.
    setObjectName(QStringLiteral("shared-ledger-groups"));
}

SharedLedgerGroups& SharedLedgerGroups::of(DevBackend& backend) {
    // Finds nothing until registerSharedLedgerGroups has run, since that is where the object is
    // created.
    auto* found = backend.findChild<SharedLedgerGroups*>(QStringLiteral("shared-ledger-groups"), Qt::FindDirectChildrenOnly);
    Q_ASSERT(found);
    return *found;
}

QString SharedLedgerGroups::activeRole(const QString& groupId, const QString& userId) const {
    if (groupId.isEmpty() || userId.isEmpty()) return {};
    // After a write dropped the cache, one pass over each table rebuilds the roles of all groups.
    // The live groups are collected first, because a member's role counts only inside one of them.
    if (!_rolesValid) {
        _roles.clear();
        QSet<QString> activeGroups;
        for (const Json& row : _backend.rows(kGroupsTable)) {
            if (jsonString(row.value("status", Json())) == QLatin1String("active") && row.value("deleted_at", Json()).is_null())
                activeGroups.insert(jsonString(row.value("id", Json())));
        }
        for (const Json& row : _backend.rows(kMembersTable)) {
            const QString group = jsonString(row.value("group_id", Json()));
            // Deleting a group therefore ends every role in it without touching a member row, and
            // restoring it brings the same roles back.
            if (!activeGroups.contains(group) || jsonString(row.value("status", Json())) != QLatin1String("active")) continue;
            _roles.insert(roleKey(group, jsonString(row.value("user_id", Json()))), jsonString(row.value("role", Json())));
        }
        _rolesValid = true;
        // The remembered pair may hold a role from before the rebuild. Empty ids cannot match the
        // cleared pair, because they returned at the top.
        _lastGroup.clear();
        _lastUser.clear();
    }
    // A read asks for one (group, caller) pair row after row: answer it without a lookup.
    if (groupId == _lastGroup && userId == _lastUser) return _lastRole;
    _lastGroup = groupId;
    _lastUser = userId;
    // A pair without a role gives an empty text, which is remembered like any other answer.
    _lastRole = _roles.value(roleKey(groupId, userId));
    return _lastRole;
}

// Returns a copy of the row in whatever status, or null. Deleted groups are found too, which
// restoreGroup and purgeGroup need; a change to the copy counts only once it is written with
// writeGroup.
Json SharedLedgerGroups::group(const QString& groupId) const {
    for (const Json& row : _backend.rows(kGroupsTable)) {
        if (jsonString(row.value("id", Json())) == groupId) return row;
    }
    return Json();
}

// Finds members who left or were removed as well, so a row returned here does not mean access;
// callers look at the status or ask activeRole.
Json SharedLedgerGroups::membership(const QString& groupId, const QString& userId) const {
    for (const Json& row : _backend.rows(kMembersTable)) {
        if (jsonString(row.value("group_id", Json())) == groupId && jsonString(row.value("user_id", Json())) == userId) return row;
    }
    return Json();
}

void SharedLedgerGroups::writeMembership(Json row) {
    row["updated_at"] = toStd(nowText());
    _backend.writeRow(kMembersTable, std::move(row));
    // Without this, activeRole would go on answering with the old role. Changes to members should
    // come through here for that reason.
    _rolesValid = false;
}

void SharedLedgerGroups::writeGroup(Json row) {
    row["updated_at"] = toStd(nowText());
    _backend.writeRow(kGroupsTable, std::move(row));
    // The status of a group decides whether its members have roles, so a group write makes the
    // cache stale too.
    _rolesValid = false;
}

QString SharedLedgerGroups::nowText(qint64 offsetMs) const { return groupUtcText(_backend.nowMs() + offsetMs); }

QString SharedLedgerGroups::requireRole(const QString& groupId, const QString& userId) const {
    const QString role = activeRole(groupId, userId);
    // A group that is unknown, deleted or simply not the caller's gives the same error, so the
    // answer does not reveal which it was.
    if (role.isEmpty()) throw notAuthorized();
    return role;
}

Json SharedLedgerGroups::createGroup(const ProcedureCall& call) {
    expectParams(call, "create_shared_ledger_group_v2", {"p_name"}, {"p_budget_type", "p_period_start_date", "p_period_end_date"});
    const QString name = validGroupName(call);
    const QString budgetType = textParam(call, "p_budget_type");
    // Called for the type check alone. The budget row below takes the raw arguments, so that a
    // null date stays null and does not become an empty text.
    textParam(call, "p_period_start_date");
    textParam(call, "p_period_end_date");
    const QString now = nowText();
    // The group comes first because its id, read from the row handed back, is needed by the rows
    // that follow. It is written without writeGroup; writeMembership right after it drops the role
    // cache.
    const Json created = _backend.writeRow(kGroupsTable, Json{{"name", toStd(name)},
                                                              {"owner_user_id", toStd(call.userId)},
                                                              {"status", "active"},
                                                              {"created_at", toStd(now)},
                                                              {"updated_at", toStd(now)},
                                                              {"deleted_at", nullptr},
                                                              {"deleted_by_user_id", nullptr},
                                                              {"purge_after_at", nullptr}});
    const Json groupId = created.value("id", Json());
    writeMembership(Json{{"group_id", groupId}, {"user_id", toStd(call.userId)}, {"role", "owner"}, {"status", "active"},
                         {"joined_at", toStd(now)}, {"created_at", toStd(now)}});
    // The group has a budget row from the start. A budget type that is absent, null or empty
    // becomes monthly.
    _backend.writeRow(QStringLiteral("sync_shared_budgets"),
                      Json{{"group_id", groupId},
                           {"monthly_budget", nullptr},
                           {"income", 0},
                           {"fixed_expenses", 0},
                           {"start_day", 1},
                           {"use_last_day_of_month", 0},
                           {"daily_seed_amount", nullptr},
                           {"rollover_enabled", 0},
                           {"included_category_ids", nullptr},
                           {"budget_type", budgetType.isEmpty() ? "monthly" : toStd(budgetType)},
                           {"total_budget", nullptr},
                           {"period_start_date", call.args.value("p_period_start_date", Json())},
                           {"period_end_date", call.args.value("p_period_end_date", Json())},
                           {"source_device", "server"},
                           {"created_at", toStd(now)},
                           {"updated_at", toStd(now)},
                           {"deleted_at", nullptr}});
    // The answer is one row inside an array, so a caller reads it with at(0).
    return Json::array({Json{{"group_id", groupId}, {"group_name", toStd(name)}}});
}

Json SharedLedgerGroups::createInvite(const ProcedureCall& call) {
    expectParams(call, "create_shared_ledger_invite_v1", {"p_group_id"}, {"p_expires_in_hours"});
    const QString groupId = textParam(call, "p_group_id");
    // Left out, the lifetime is the longest one allowed. An explicit null is returned as null, not
    // replaced by the default, and is refused as no integer.
    const Json hoursValue = call.args.value("p_expires_in_hours", Json(kMaxInviteHours));
    if (!hoursValue.is_number_integer()) {
        throw DevError(400, QStringLiteral("22P02"), QStringLiteral("invalid input syntax for type integer"));
    }
    const qint64 hours = hoursValue.get<qint64>();
    if (!manages(requireRole(groupId, call.userId))) throw notAuthorized();
    // Tested after the role, so someone without rights gets not_authorized whatever number they
    // send.
    if (hours < 1 || hours > kMaxInviteHours) throw refusal("invalid_expires_in_hours");
    const std::vector<Json> invites = _backend.rows(kInvitesTable);
    QString code;
    // Draws again until no stored invite has the code, used and expired ones included.
    // acceptInvite searches by code alone, so two invites with one code could not be told apart.
    do {
        code = newInviteCode();
    } while (std::any_of(invites.begin(), invites.end(),
                         [&code](const Json& row) { return jsonString(row.value("invite_code", Json())) == code; }));
    // The range check above bounds the product; 24 hours give 86400000 ms.
    const QString expiresAt = nowText(hours * 3600 * 1000);
    _backend.writeRow(kInvitesTable, Json{{"invite_code", toStd(code)},
                                          {"group_id", toStd(groupId)},
                                          {"created_by_user_id", toStd(call.userId)},
                                          {"created_at", toStd(nowText())},
                                          {"expires_at", toStd(expiresAt)},
                                          {"used_at", nullptr},
                                          {"used_by_user_id", nullptr}});
    const Json groupRow = group(groupId);
    return Json::array({Json{{"invite_code", toStd(code)},
                             {"group_id", toStd(groupId)},
                             {"group_name", groupRow.value("name", Json())},
                             {"expires_at", toStd(expiresAt)}}});
}

Json SharedLedgerGroups::acceptInvite(const ProcedureCall& call) {
    expectParams(call, "accept_shared_ledger_invite_v1", {"p_invite_code"});
    // Spaces around the code and lower case letters are forgiven, since stored codes have neither.
    const QString code = textParam(call, "p_invite_code").trimmed().toUpper();
    Json invite;
    for (const Json& row : _backend.rows(kInvitesTable)) {
        if (jsonString(row.value("invite_code", Json())) == code) invite = row;
    }
    // An unknown, used or expired code and one for a deleted group all get this same word.
    if (invite.is_null()) throw refusal("invite_not_active");
    const QString groupId = jsonString(invite.value("group_id", Json()));
    const Json groupRow = group(groupId);
    const bool groupLive = !groupRow.is_null() && jsonString(groupRow.value("status", Json())) == QLatin1String("active") &&
                           groupRow.value("deleted_at", Json()).is_null();
    const Json answer = Json::array({Json{{"group_id", toStd(groupId)},
                                          {"group_name", groupRow.value("name", Json())},
                                          {"owner_user_id", groupRow.value("owner_user_id", Json())}}});
    if (!groupLive) throw refusal("invite_not_active");
    // An active member following the link again keeps their place and role.
    if (!activeRole(groupId, call.userId).isEmpty()) return answer;
    // Reached only by someone who is not an active member, so following the link again does not
    // need an unused invite. The moment of expiry itself is already too late.
    if (!invite.value("used_at", Json()).is_null() || _backend.nowMs() >= groupMsOf(invite.value("expires_at", Json()))) {
        throw refusal("invite_not_active");
    }
    const std::vector<Json> members = _backend.rows(kMembersTable);
    const auto activeCount = std::count_if(members.begin(), members.end(), [&](const Json& row) {
        return jsonString(row.value("group_id", Json())) == groupId && jsonString(row.value("status", Json())) == QLatin1String("active");
    });
    // Counted before the caller is added, so a group can reach the limit exactly. Members who left
    // or were removed take no place.
    if (activeCount >= kMaxActiveMembers) throw refusal("group_full");
    const QString now = nowText();
    Json member = membership(groupId, call.userId);
    // Someone who was in the group before keeps their row and its created_at. A second row for the
    // same pair would be hidden from membership, which returns the first it finds.
    if (member.is_null()) {
        member = Json{{"group_id", toStd(groupId)}, {"user_id", toStd(call.userId)}, {"created_at", toStd(now)}};
    }
    // Who comes back after leaving or being removed starts as a member again.
    member["role"] = "member";
    member["status"] = "active";
    member["joined_at"] = toStd(now);
    writeMembership(member);
    // Spends the invite: the used_at test above refuses it for the next person.
    invite["used_at"] = toStd(now);
    invite["used_by_user_id"] = toStd(call.userId);
    _backend.writeRow(kInvitesTable, invite);
    return answer;
}

Json SharedLedgerGroups::listMembers(const ProcedureCall& call) {
    expectParams(call, "list_shared_ledger_members_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    // Called for its refusal only; any active member may see the list, whatever their role.
    requireRole(groupId, call.userId);
    std::vector<Json> members;
    for (const Json& row : _backend.rows(kMembersTable)) {
        if (jsonString(row.value("group_id", Json())) != groupId || jsonString(row.value("status", Json())) != QLatin1String("active")) continue;
        const QString userId = jsonString(row.value("user_id", Json()));
        const Json user = _backend.auth().userJson(userId);
        const Json metadata = user.is_object() ? user.value("user_metadata", Json::object()) : Json::object();
        const Json email = user.is_object() ? user.value("email", Json()) : Json();
        // The name falls back from display_name to full_name and then to null. A member whose
        // account gives no object is still listed, with a null name and email.
        Json displayName = metadata.is_object() ? metadata.value("display_name", Json()) : Json();
        if (!displayName.is_string()) displayName = metadata.is_object() ? metadata.value("full_name", Json()) : Json();
        if (!displayName.is_string()) displayName = nullptr;
        members.push_back(Json{{"user_id", toStd(userId)},
                               {"display_name", displayName},
                               {"email", email.is_string() ? email : Json()},
                               {"role", row.value("role", Json())},
                               {"status", row.value("status", Json())},
                               {"joined_at", row.value("joined_at", Json())},
                               {"is_current_user", userId == call.userId}});
    }
    // Puts the owner first, then admins, then members, and earlier joiners first within a rank.
    // The join times are UTC texts of one format, so comparing them as text compares the times.
    std::stable_sort(members.begin(), members.end(), [](const Json& a, const Json& b) {
        const int left = roleRank(jsonString(a.value("role", Json())));
        const int right = roleRank(jsonString(b.value("role", Json())));
        if (left != right) return left < right;
        return jsonString(a.value("joined_at", Json())) < jsonString(b.value("joined_at", Json()));
    });
    Json answer = Json::array();
    for (Json& member : members) answer.push_back(std::move(member));
    return answer;
}

Json SharedLedgerGroups::leaveGroup(const ProcedureCall& call) {
    expectParams(call, "leave_shared_ledger_group_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    requireRole(groupId, call.userId);
    // The owner may leave too; an admin or member then claims the group.
    Json member = membership(groupId, call.userId);
    // The row stays and keeps its role; only the status ends the access. claimOwnership later
    // finds a departed owner by that role.
    member["status"] = "left";
    writeMembership(member);
    return nullptr;
}

Json SharedLedgerGroups::deleteGroup(const ProcedureCall& call) {
    expectParams(call, "delete_shared_ledger_group_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    if (requireRole(groupId, call.userId) != QLatin1String("owner")) throw notAuthorized();
    Json row = group(groupId);
    // Only the group row is marked. Members, invites and data stay as they are, which is what
    // makes restoreGroup possible.
    row["status"] = "deleted";
    row["deleted_at"] = toStd(nowText());
    row["deleted_by_user_id"] = toStd(call.userId);
    // restoreGroup refuses from this moment on.
    row["purge_after_at"] = toStd(nowText(kRetentionMs));
    writeGroup(row);
    return nullptr;
}

Json SharedLedgerGroups::restoreGroup(const ProcedureCall& call) {
    expectParams(call, "restore_shared_ledger_group_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    // requireRole cannot be used here, because a deleted group gives nobody a role. Ownership and
    // membership are read from the rows instead.
    Json row = group(groupId);
    // A deleted group answers to its owner alone, and only until its purge time.
    if (row.is_null() || jsonString(row.value("owner_user_id", Json())) != call.userId) throw notAuthorized();
    const Json member = membership(groupId, call.userId);
    if (member.is_null() || jsonString(member.value("status", Json())) != QLatin1String("active")) throw notAuthorized();
    // A group that is not deleted is left as it is and the call succeeds, so repeating a restore
    // has no effect.
    if (jsonString(row.value("status", Json())) != QLatin1String("deleted")) return nullptr;
    if (_backend.nowMs() >= groupMsOf(row.value("purge_after_at", Json()))) throw notAuthorized();
    row["status"] = "active";
    row["deleted_at"] = nullptr;
    row["deleted_by_user_id"] = nullptr;
    row["purge_after_at"] = nullptr;
    writeGroup(row);
    return nullptr;
}

Json SharedLedgerGroups::purgeGroup(const ProcedureCall& call) {
    expectParams(call, "permanently_delete_shared_ledger_group_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    const Json row = group(groupId);
    // Read from the group row, as in restoreGroup, since a deleted group has no roles to ask for.
    if (row.is_null() || jsonString(row.value("owner_user_id", Json())) != call.userId) throw notAuthorized();
    const Json member = membership(groupId, call.userId);
    if (member.is_null() || jsonString(member.value("status", Json())) != QLatin1String("active")) throw notAuthorized();
    // The group row goes last, after the data, invites and members that carry its id.
    for (const QString& table : sharedLedgerDataTables()) {
        for (const Json& data : _backend.rows(table)) {
            if (jsonString(data.value("group_id", Json())) == groupId) _backend.deleteRow(table, data);
        }
    }
    for (const QString& table : {kInvitesTable, kMembersTable}) {
        for (const Json& data : _backend.rows(table)) {
            if (jsonString(data.value("group_id", Json())) == groupId) _backend.deleteRow(table, data);
        }
    }
    _backend.deleteRow(kGroupsTable, row);
    // deleteRow does not pass through writeGroup or writeMembership, so the cache has to be
    // dropped here; otherwise activeRole would still name members of a group that is gone.
    _rolesValid = false;
    return nullptr;
}

Json SharedLedgerGroups::listDeletedGroups(const ProcedureCall& call) {
    expectParams(call, "list_deleted_shared_ledger_groups_v1", {});
    Json answer = Json::array();
    for (const Json& row : _backend.rows(kGroupsTable)) {
        if (jsonString(row.value("status", Json())) != QLatin1String("deleted")) continue;
        if (jsonString(row.value("owner_user_id", Json())) != call.userId) continue;
        const Json member = membership(jsonString(row.value("id", Json())), call.userId);
        // The same owner and membership tests as in restoreGroup. The purge time is handed to the
        // caller and not tested.
        if (member.is_null() || jsonString(member.value("status", Json())) != QLatin1String("active")) continue;
        answer.push_back(Json{{"group_id", row.value("id", Json())},
                              {"group_name", row.value("name", Json())},
                              {"owner_user_id", row.value("owner_user_id", Json())},
                              {"deleted_at", row.value("deleted_at", Json())},
                              {"deleted_by_user_id", row.value("deleted_by_user_id", Json())},
                              {"purge_after_at", row.value("purge_after_at", Json())},
                              {"member_role", member.value("role", Json())},
                              {"member_status", member.value("status", Json())}});
    }
    return answer;
}

Json SharedLedgerGroups::renameGroup(const ProcedureCall& call) {
    expectParams(call, "rename_shared_ledger_group_v1", {"p_group_id", "p_name"});
    const QString groupId = textParam(call, "p_group_id");
    if (!manages(requireRole(groupId, call.userId))) throw notAuthorized();
    Json row = group(groupId);
    // The name is checked after the role, so an outsider gets not_authorized even with an invalid
    // name.
    row["name"] = toStd(validGroupName(call));
    writeGroup(row);
    return nullptr;
}

Json SharedLedgerGroups::claimOwnership(const ProcedureCall& call) {
    expectParams(call, "claim_shared_ledger_ownership_v1", {"p_group_id"});
    const QString groupId = textParam(call, "p_group_id");
    const QString role = requireRole(groupId, call.userId);
    Json groupRow = group(groupId);
    const QString previousOwner = jsonString(groupRow.value("owner_user_id", Json()));
    // An owner who claims changes nothing and gets the recorded owner back.
    if (role == QLatin1String("owner")) return Json::array({Json{{"previous_owner_user_id", toStd(previousOwner)}}});
    // A claim needs a group without an active owner, and admins go first. With the owner gone, an
    // admin A and a member B, B is refused with admin_priority and A succeeds; were only members
    // left, B would succeed.
    bool activeAdmin = false;
    for (const Json& row : _backend.rows(kMembersTable)) {
        if (jsonString(row.value("group_id", Json())) != groupId || jsonString(row.value("status", Json())) != QLatin1String("active")) continue;
        const QString memberRole = jsonString(row.value("role", Json()));
        if (memberRole == QLatin1String("owner")) throw refusal("owner_still_active");
        if (memberRole == QLatin1String("admin")) activeAdmin = true;
    }
    if (role != QLatin1String("admin") && activeAdmin) throw refusal("admin_priority");
    // Looks at rows of every status, since the former owner has usually left but still carries the
    // role. It runs before the caller is raised, or it would demote the new owner as well; the
    // former owner does not return as a second one.
    for (Json row : _backend.rows(kMembersTable)) {
        if (jsonString(row.value("group_id", Json())) == groupId && jsonString(row.value("role", Json())) == QLatin1String("owner")) {
            row["role"] = "admin";
            writeMembership(row);
        }
    }
    Json member = membership(groupId, call.userId);
    member["role"] = "owner";
    writeMembership(member);
    // The group row and the owner role must name the same person: restoreGroup and purgeGroup read
    // the first, requireRole the second.
    groupRow["owner_user_id"] = toStd(call.userId);
    writeGroup(groupRow);
    return Json::array({Json{{"previous_owner_user_id", previousOwner.isEmpty() ? Json() : Json(toStd(previousOwner))}}});
}

Json SharedLedgerGroups::transferOwnership(const ProcedureCall& call) {
    expectParams(call, "transfer_shared_ledger_owner_v1", {"p_group_id", "p_new_owner_user_id"});
    const QString groupId = textParam(call, "p_group_id");
    const QString target = textParam(call, "p_new_owner_user_id");
    if (requireRole(groupId, call.userId) != QLatin1String("owner")) throw notAuthorized();
    // The new owner must already be an active member. An empty id has no role and is refused here
    // too.
    if (target == call.userId || activeRole(groupId, target).isEmpty()) throw notAuthorized();
    // The caller steps down, the target rises, and the group row follows. Called as a procedure,
    // the three writes are one transaction, so a failure between them does not leave the group
    // without an owner.
    Json caller = membership(groupId, call.userId);
    caller["role"] = "admin";
    writeMembership(caller);
    Json next = membership(groupId, target);
    next["role"] = "owner";
    writeMembership(next);
    Json groupRow = group(groupId);
    groupRow["owner_user_id"] = toStd(target);
    writeGroup(groupRow);
    return nullptr;
}

Json SharedLedgerGroups::updateMemberRole(const ProcedureCall& call) {
    expectParams(call, "update_shared_ledger_member_role_v1", {"p_group_id", "p_member_user_id", "p_role"});
    const QString groupId = textParam(call, "p_group_id");
    const QString target = textParam(call, "p_member_user_id");
    const QString role = textParam(call, "p_role");
    if (requireRole(groupId, call.userId) != QLatin1String("owner")) throw notAuthorized();
    // The owner role cannot be given here; transferOwnership does that, because it has to change
    // the group row and the old owner as well.
    if (role != QLatin1String("admin") && role != QLatin1String("member")) throw refusal("invalid_member_role");
    const QString targetRole = activeRole(groupId, target);
    // Refuses the caller's own row, so an owner cannot demote themselves and leave the group
    // without one.
    if (target == call.userId || targetRole.isEmpty() || targetRole == QLatin1String("owner")) throw notAuthorized();
    Json member = membership(groupId, target);
    member["role"] = toStd(role);
    writeMembership(member);
    return nullptr;
}

Json SharedLedgerGroups::removeMember(const ProcedureCall& call) {
    expectParams(call, "remove_shared_ledger_member_v1", {"p_group_id", "p_member_user_id"});
    const QString groupId = textParam(call, "p_group_id");
    const QString target = textParam(call, "p_member_user_id");
    const QString role = requireRole(groupId, call.userId);
    // Empty when the target is not active in this group, which the test below treats as not
    // allowed.
    const QString targetRole = activeRole(groupId, target);
    // The owner removes admins and members, an admin removes members; nobody removes the owner or themselves.
    const bool allowed = target != call.userId && !targetRole.isEmpty() && targetRole != QLatin1String("owner") &&
                         (role == QLatin1String("owner") || (role == QLatin1String("admin") && targetRole == QLatin1String("member")));
    if (!allowed) throw notAuthorized();
    Json member = membership(groupId, target);
    // Only the status changes. The row remains for acceptInvite to use if the person is invited
    // again.
    member["status"] = "removed";
    writeMembership(member);
    return nullptr;
}

Json SharedLedgerGroups::deleteCategoryMovingExpenses(const ProcedureCall& call) {
    expectParams(call, "delete_shared_category_moving_expenses_v1", {"p_group_id", "p_category_id", "p_move_to_category_id"});
    const QString groupId = textParam(call, "p_group_id");
    const QString categoryId = textParam(call, "p_category_id");
    const QString targetId = textParam(call, "p_move_to_category_id");
    if (!manages(requireRole(groupId, call.userId))) throw notAuthorized();
    const QString categories = QStringLiteral("sync_shared_categories");
    // Gives a copy of the category, or null. The group is part of the test, so a category of
    // another group is not found even by its right cloud_id.
    const auto liveCategory = [&](const QString& cloudId) {
        for (const Json& row : _backend.rows(categories)) {
            if (jsonString(row.value("group_id", Json())) == groupId && jsonString(row.value("cloud_id", Json())) == cloudId &&
                row.value("deleted_at", Json()).is_null())
                return row;
        }
        return Json();
    };
    Json category = liveCategory(categoryId);
    // Both categories are checked before an expense moves. Equal ids are refused, since the
    // expenses would end up in the category that is about to be deleted.
    if (categoryId == targetId || category.is_null() || liveCategory(targetId).is_null()) throw refusal("category_not_found");
    // Taken once, so the moved expenses and the deleted category carry the same time.
    const QString now = nowText();
    const QString expenses = QStringLiteral("sync_shared_expenses");
    // Each row is copied, as it is changed before it is written back. Deleted expenses and those
    // of other groups or categories are passed over and keep their category.
    for (Json row : _backend.rows(expenses)) {
        if (jsonString(row.value("group_id", Json())) != groupId || jsonString(row.value("shared_category_id", Json())) != categoryId ||
            !row.value("deleted_at", Json()).is_null())
            continue;
        row["shared_category_id"] = toStd(targetId);
        row["updated_at"] = toStd(now);
        row["updated_by_user_id"] = toStd(call.userId);
        _backend.writeRow(expenses, row);
    }
    // The category is marked once its expenses have moved, and its row is kept; liveCategory no
    // longer finds it from then on.
    category["deleted_at"] = toStd(now);
    category["updated_at"] = toStd(now);
    _backend.writeRow(categories, category);
    return nullptr;
}

void registerSharedLedgerGroups(DevBackend& backend) {
    // There is no matching delete, because the backend owns the object as its parent. The handlers
    // below keep the bare pointer for the same reason.
    auto* groups = new SharedLedgerGroups(backend);
    using Handler = Json (SharedLedgerGroups::*)(const ProcedureCall&);
    // Clients call these names. Each must equal the one its handler gives to expectParams, or the
    // not-found message would name another function.
    const std::pair<const char*, Handler> procedures[] = {
        {"create_shared_ledger_group_v2", &SharedLedgerGroups::createGroup},
        {"create_shared_ledger_invite_v1", &SharedLedgerGroups::createInvite},
        {"accept_shared_ledger_invite_v1", &SharedLedgerGroups::acceptInvite},
        {"list_shared_ledger_members_v1", &SharedLedgerGroups::listMembers},
        {"leave_shared_ledger_group_v1", &SharedLedgerGroups::leaveGroup},
        {"delete_shared_ledger_group_v1", &SharedLedgerGroups::deleteGroup},
        {"restore_shared_ledger_group_v1", &SharedLedgerGroups::restoreGroup},
        {"permanently_delete_shared_ledger_group_v1", &SharedLedgerGroups::purgeGroup},
        {"list_deleted_shared_ledger_groups_v1", &SharedLedgerGroups::listDeletedGroups},
        {"rename_shared_ledger_group_v1", &SharedLedgerGroups::renameGroup},
        {"claim_shared_ledger_ownership_v1", &SharedLedgerGroups::claimOwnership},
        {"transfer_shared_ledger_owner_v1", &SharedLedgerGroups::transferOwnership},
        {"update_shared_ledger_member_role_v1", &SharedLedgerGroups::updateMemberRole},
        {"remove_shared_ledger_member_v1", &SharedLedgerGroups::removeMember},
        {"delete_shared_category_moving_expenses_v1", &SharedLedgerGroups::deleteCategoryMovingExpenses},
    };
    for (const auto& [name, handler] : procedures) {
        // Each call is one transaction of the database: a refusal half-way leaves nothing behind.
        backend.registerProcedure({QLatin1String(name), [groups, handler, &backend](const ProcedureCall& call) {
                                       Json result;
                                       try {
                                           backend.together([&] { result = (groups->*handler)(call); });
                                       } catch (...) {
                                           // The handler may have rebuilt the cache from rows that
                                           // the failed transaction has since taken back, so the
                                           // next question must read the tables again.
                                           groups->forgetRoles();
                                           throw;
                                       }
                                       return result;
                                   }});
    }
}

}  // namespace quillet::devbackend
