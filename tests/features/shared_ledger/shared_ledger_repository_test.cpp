/*
 * Runs a SharedLedgerRepository against a development backend and a local database that mirrors
 * it, and checks both sides after each operation. The fixture signs in one account, me, whose
 * calls go through the repository; other accounts act through PhoneSimulator, which changes the
 * backend without touching this mirror. The backend's request log shows which procedure an
 * operation called, or that it made no request at all. Tests clear the log before counting and
 * read the mirror with plain SQL. Faults, edited rows and a replaced procedure stand in for states
 * that ordinary calls would not produce.
 */
#include "features/shared_ledger/data/shared_ledger_repository.h"

#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "features/shared_ledger/domain/shared_ledger_write_failure.h"
#include "platform/backend/auth_client.h"
#include "shared_ledger_groups.h"
#include "support/database_test_env.h"
#include "support/dev_backend_fixture.h"
#include "support/phone_simulator.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

using Call = std::function<QString(SharedLedgerRepository&)>;

// Reduces results of different types to text so that one table can hold them all. A success
// becomes a marker that matches none of the expected messages, so an unexpected success shows up
// as a mismatch.
template <typename T>
QString messageOf(const Result<T>& result) {
    return result.isSuccess() ? QStringLiteral("<success>") : result.message();
}

class SharedLedgerRepositoryTest : public test::DevBackendFixture {
protected:
    // The order matters: the base sets up the backend that the sign-in talks to, the user id is
    // read from the signed-in client, and the repository is built last from that client and the
    // local source.
    void SetUp() override {
        DevBackendFixture::SetUp();
        me = std::shared_ptr<BackendClient>(signedInClient(QStringLiteral("me@example.com")));
        myId = userIdOf(*me);
        repository = std::make_unique<SharedLedgerRepository>(me, local);
    }
    Database& db() { return *test::awaitTask(ExpenseDatabase::instance().database()); }
    // Each phone has its own signed-in client, so its session is separate from the one the
    // repository uses.
    std::unique_ptr<test::PhoneSimulator> phone(const QString& email) {
        return std::make_unique<test::PhoneSimulator>(signedInClient(email));
    }
    QString mirrorText(const QString& sql, const QVariantList& values = {}) {
        return db().queryValue(sql, values).toString();
    }
    // Reads the mirror, not the backend, and returns role and status as one text such as
    // admin/left. The marker for a missing row keeps "never known here" apart from a membership
    // that has ended, whose row remains.
    QString membership(const QString& group, const QString& user) {
        const QList<Row> rows = db().query(QStringLiteral("SELECT role, status FROM shared_members WHERE group_id = ? AND user_id = ?"),
                                           {group, user});
        if (rows.isEmpty()) return QStringLiteral("<none>");
        return rows[0].value(QStringLiteral("role")).toString() + QLatin1Char('/') + rows[0].value(QStringLiteral("status")).toString();
    }
    // Counts everything logged since the last clear, so a test that wants the requests of one call
    // clears the log first.
    int requests() const { return int(const_cast<SharedLedgerRepositoryTest*>(this)->backend().requestLog().entries().size()); }
    // Needs at least one logged request, because back() on an empty list is undefined; use it
    // after an operation that reached the backend.
    QString lastPath() { return backend().requestLog().entries().back().path; }
    // A group of another account that I joined through its invite.
    QString joinedGroupOf(test::PhoneSimulator& owner, const QString& name) {
        const QString group = await(owner.createSharedGroup(name));
        const QString code = await(owner.createSharedInvite(group));
        // Accepting through the repository, not a phone, is what puts the group and my membership
        // into the mirror. EXPECT is used because the ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(await(repository->acceptInvite(code)).isSuccess());
        return group;
    }

    // Declared before the members that use the database: members are built in this order and
    // destroyed in reverse, so the environment exists first and goes last.
    test::DatabaseTestEnv env;
    std::shared_ptr<SharedLedgerLocalDataSource> local =
        std::make_shared<SharedLedgerLocalDataSource>(ExpenseDatabase::instance());
    std::shared_ptr<BackendClient> me;
    QString myId;
    std::unique_ptr<SharedLedgerRepository> repository;
};

TEST_F(SharedLedgerRepositoryTest, InputIsCheckedBeforeAnyRequest) {
    // One character above the limit of sixty that the end of this test shows to be accepted.
    const QString sixtyOne(61, u'가');
    struct Case {
        const char* what;
        Call call;
        QString message;
    };
    // Creating and renaming apply the same limits but answer with different texts, so both are
    // listed. The role owner is refused here because ownership moves through transferOwnership,
    // and Admin is refused because the role must match in case. Ids made of blanks count as
    // missing.
    const Case cases[] = {
        {"61 characters", [&](auto& r) { return messageOf(await(r.createGroup(sixtyOne))); }, "Invalid shared ledger name"},
        {"blank name", [](auto& r) { return messageOf(await(r.createGroup(QStringLiteral("   ")))); }, "Invalid shared ledger name"},
        {"rename 61", [&](auto& r) { return messageOf(await(r.renameGroup(QStringLiteral("g"), sixtyOne))); }, "invalid_group_name"},
        {"rename blank", [](auto& r) { return messageOf(await(r.renameGroup(QStringLiteral("g"), QStringLiteral(" \t")))); },
         "invalid_group_name"},
        {"rename without group", [](auto& r) { return messageOf(await(r.renameGroup(QStringLiteral(" "), QStringLiteral("A")))); },
         "Shared group id is required"},
        {"invite code of blanks", [](auto& r) { return messageOf(await(r.acceptInvite(QStringLiteral("   ")))); },
         "Invalid shared ledger invite code"},
        {"role owner", [](auto& r) { return messageOf(await(r.updateMemberRole("g", "u", QStringLiteral("owner")))); },
         "Invalid shared ledger member role"},
        {"role Admin", [](auto& r) { return messageOf(await(r.updateMemberRole("g", "u", QStringLiteral("Admin")))); },
         "Invalid shared ledger member role"},
        {"role without member", [](auto& r) { return messageOf(await(r.updateMemberRole("g", " ", QStringLiteral("admin")))); },
         "Shared ledger member id is required"},
        {"remove without member", [](auto& r) { return messageOf(await(r.removeMember("g", ""))); },
         "Shared ledger member id is required"},
        {"transfer without group", [](auto& r) { return messageOf(await(r.transferOwnership(" ", "u"))); },
         "Shared group id is required"},
        {"invite without group", [](auto& r) { return messageOf(await(r.createInvite(""))); }, "Shared group id is required"},
        {"members without group", [](auto& r) { return messageOf(await(r.getMembers(" "))); }, "Shared group id is required"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count covers this one call and nothing from the setup or
        // the case before.
        backend().requestLog().clear();
        EXPECT_EQ(c.call(*repository), c.message) << c.what;
        EXPECT_EQ(requests(), 0) << c.what;
    }

    // Signed out: the operations that need the account refuse before asking.
    SharedLedgerRepository signedOut(std::shared_ptr<BackendClient>(newClient()), local);
    // The arguments here are well formed, so the missing account is the one reason left to refuse.
    const Case accountCases[] = {
        {"create", [](auto& r) { return messageOf(await(r.createGroup(QStringLiteral("Home")))); }, "Account connection is required"},
        {"accept", [](auto& r) { return messageOf(await(r.acceptInvite(QStringLiteral("ABC")))); }, "Account connection is required"},
        {"leave", [](auto& r) { return messageOf(await(r.leaveGroup(QStringLiteral("g")))); }, "Account connection is required"},
        {"claim", [](auto& r) { return messageOf(await(r.claimOwnership(QStringLiteral("g")))); }, "Account connection is required"},
        {"transfer", [](auto& r) { return messageOf(await(r.transferOwnership("g", "u"))); }, "Account connection is required"},
    };
    for (const Case& c : accountCases) {
        backend().requestLog().clear();
        EXPECT_EQ(c.call(signedOut), c.message) << c.what;
        EXPECT_EQ(requests(), 0) << c.what;
    }

    // Sixty characters pass, trimmed, and the trimmed name is what the backend gets.
    const QString sixty(60, u'나');
    // With its blanks the input has 63 characters, so passing shows that the length is measured
    // after trimming.
    const auto created = await(repository->createGroup(QStringLiteral("  ") + sixty + QStringLiteral(" ")));
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    EXPECT_EQ(created.value().name, sixty);
    // Read from the backend's own table, which shows that the name was trimmed before it was sent
    // and not just in the returned value.
    EXPECT_EQ(jsonString(backend().rows(QStringLiteral("shared_groups")).back()["name"]), sixty);
    ASSERT_TRUE(await(repository->renameGroup(created.value().id, QStringLiteral(" ") + sixty + QStringLiteral("  "))).isSuccess());
    EXPECT_EQ(jsonString(backend().rows(QStringLiteral("shared_groups")).back()["name"]), sixty);
}

TEST_F(SharedLedgerRepositoryTest, TheGroupOperationsCallTheirProceduresAndKeepTheMirrorInStep) {
    // Created: the owner's membership and an empty budget row in the mirror.
    const auto created = await(repository->createGroup(QStringLiteral(" Home ")));
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/create_shared_ledger_group_v2");
    const QString group = created.value().id;
    EXPECT_EQ(created.value().ownerUserId, myId);
    EXPECT_EQ(membership(group, myId), "owner/active");
    // The budget row carries the group's own id as its cloud id.
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT cloud_id FROM shared_budgets WHERE group_id = ?"), {group}), group);

    // An invite joins another account; the member list names both, me as the current user.
    const auto invite = await(repository->createInvite(group));
    ASSERT_TRUE(invite.isSuccess()) << invite.message().toStdString();
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/create_shared_ledger_invite_v1");
    EXPECT_EQ(invite.value().groupName, "Home");
    auto partner = phone(QStringLiteral("partner@example.com"));
    // The partner joins from another client, so the backend knows the new member while this mirror
    // does not.
    await(partner->acceptSharedInvite(invite.value().inviteCode));
    // The leading blank shows that the group id is trimmed before it is sent.
    const auto members = await(repository->getMembers(QStringLiteral(" ") + group));
    ASSERT_TRUE(members.isSuccess()) << members.message().toStdString();
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/list_shared_ledger_members_v1");
    ASSERT_EQ(members.value().size(), 2);
    // Checks both directions: the flag must be set for me and must be unset for the partner.
    for (const SharedLedgerMember& member : members.value()) EXPECT_EQ(member.isCurrentUser, member.userId == myId);

    // Role, transfer, rename: the backend first, then the mirror.
    db().execute(QStringLiteral("INSERT INTO shared_members (group_id, user_id, role, status, created_at, updated_at) "
                                "VALUES (?, ?, 'member', 'active', '2025-01-01', '2025-01-01')"),
                 {group, partner->userId()});
    ASSERT_TRUE(await(repository->updateMemberRole(group, partner->userId(), QStringLiteral("admin"))).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/update_shared_ledger_member_role_v1");
    EXPECT_EQ(membership(group, partner->userId()), "admin/active");
    ASSERT_TRUE(await(repository->transferOwnership(group, partner->userId())).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/transfer_shared_ledger_owner_v1");
    // A transfer changes three places in the mirror: the partner's role becomes owner, my role
    // drops to admin, and the group row names the new owner. Leaving one out would show two owners
    // or none.
    EXPECT_EQ(membership(group, partner->userId()), "owner/active");
    EXPECT_EQ(membership(group, myId), "admin/active");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT owner_user_id FROM shared_groups WHERE id = ?"), {group}), partner->userId());
    ASSERT_TRUE(await(repository->renameGroup(group, QStringLiteral(" Family "))).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/rename_shared_ledger_group_v1");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT name FROM shared_groups WHERE id = ?"), {group}), "Family");

    // An admin removes nobody above them; the owner's refusal words reach the text.
    const auto claimed = await(repository->claimOwnership(group));
    EXPECT_TRUE(claimed.message().startsWith("Failed to claim shared ledger ownership: ")) << claimed.message().toStdString();
    EXPECT_TRUE(claimed.message().contains("owner_still_active")) << claimed.message().toStdString();
    // A refused claim leaves the mirror alone; my role is still the one the transfer gave me.
    EXPECT_EQ(membership(group, myId), "admin/active");

    // Leaving ends my membership; the group row stays.
    ASSERT_TRUE(await(repository->leaveGroup(group)).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/leave_shared_ledger_group_v1");
    EXPECT_EQ(membership(group, myId), "admin/left");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT status FROM shared_groups WHERE id = ?"), {group}), "active");
}

// Follows one group through deletion, the list of deleted groups, restoring, a second deletion and
// the final purge. Deleting keeps the row with a mark on it; purging takes the rows away.
TEST_F(SharedLedgerRepositoryTest, TheOwnersDeleteRestoreAndPurge) {
    const QString group = await(repository->createGroup(QStringLiteral("Trip"))).value().id;
    ASSERT_TRUE(await(repository->deleteGroup(group)).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/delete_shared_ledger_group_v1");
    // Joins both columns into one text, so a single comparison covers the state and who caused it.
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT status || '/' || deleted_by_user_id FROM shared_groups WHERE id = ?"), {group}),
              "deleted/" + myId);
    const auto deleted = await(repository->getDeletedGroups());
    ASSERT_TRUE(deleted.isSuccess()) << deleted.message().toStdString();
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/list_deleted_shared_ledger_groups_v1");
    ASSERT_EQ(deleted.value().size(), 1);
    EXPECT_EQ(deleted.value()[0].id, group);
    EXPECT_EQ(deleted.value()[0].name, "Trip");

    // Restoring refreshes the list: the group is active again for me.
    backend().requestLog().clear();
    // The log was cleared just before, so its first entry is the restore itself and its last one
    // is the read of the group list that follows.
    ASSERT_TRUE(await(repository->restoreDeletedGroup(group)).isSuccess());
    EXPECT_EQ(backend().requestLog().entries().front().path, "/rest/v1/rpc/restore_shared_ledger_group_v1");
    EXPECT_EQ(lastPath(), "/rest/v1/shared_groups");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT status FROM shared_groups WHERE id = ?"), {group}), "active");
    // Asks the local source directly, so the answer comes from the mirror that the refresh has
    // just filled.
    EXPECT_EQ(await(local->getActiveGroups(myId)).size(), 1);

    // The restore made the group active, so it is deleted again before the purge.
    ASSERT_TRUE(await(repository->deleteGroup(group)).isSuccess());
    ASSERT_TRUE(await(repository->permanentlyDeleteGroup(group)).isSuccess());
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/permanently_delete_shared_ledger_group_v1");
    // Counts rows instead of reading a status: after the purge neither the group nor its members
    // may remain in the mirror.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_groups WHERE id = ?"), {group}).toInt(), 0);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM shared_members WHERE group_id = ?"), {group}).toInt(), 0);
}

// Each refusal must reach the caller as text with a prefix naming the operation, followed by the
// backend's own word for the reason. Callers can then tell the reasons apart without asking the
// backend again.
TEST_F(SharedLedgerRepositoryTest, TheBackendsRefusalsReachTheFailureText) {
    auto owner = phone(QStringLiteral("owner@example.com"));
    const QString group = joinedGroupOf(*owner, QStringLiteral("Club"));
    EXPECT_EQ(membership(group, myId), "member/active");

    // A plain member may not remove an admin.
    auto admin = phone(QStringLiteral("admin@example.com"));
    await(admin->acceptSharedInvite(await(owner->createSharedInvite(group))));
    Json promote = Json::object();
    promote["p_group_id"] = toStd(group);
    promote["p_member_user_id"] = toStd(admin->userId());
    promote["p_role"] = "admin";
    await(owner->client().rpc(QStringLiteral("update_shared_ledger_member_role_v1"), promote));
    const auto removed = await(repository->removeMember(group, admin->userId()));
    EXPECT_TRUE(removed.message().startsWith("Failed to remove shared ledger member: ")) << removed.message().toStdString();
    // The classifier is given nothing but the message, so a failure text that dropped the
    // backend's code would break it.
    EXPECT_TRUE(isSharedLedgerNotAuthorized(removed.message())) << removed.message().toStdString();
    // The text is the backend's code and message: nothing of the session.
    const QString token = me->auth().currentSession()->accessToken;
    EXPECT_FALSE(removed.message().contains(token));
    EXPECT_FALSE(removed.message().contains(QStringLiteral("apikey"), Qt::CaseInsensitive));

    // With the owner gone, an admin comes first.
    await(owner->client().rpc(QStringLiteral("leave_shared_ledger_group_v1"), Json{{"p_group_id", toStd(group)}}));
    const auto claimed = await(repository->claimOwnership(group));
    EXPECT_TRUE(claimed.message().contains("admin_priority")) << claimed.message().toStdString();

    // An invite of 169 hours ago is spent.
    auto other = phone(QStringLiteral("other@example.com"));
    const QString otherGroup = await(other->createSharedGroup(QStringLiteral("Old")));
    const QString code = await(other->createSharedInvite(otherGroup));
    // Made 169 hours ago on the backend's clock, so its 168 hours have run out.
    const qint64 madeAt = backend().nowMs() - 169LL * 3600 * 1000;
    // The loop variable is a copy of the backend's row, so the changed times take effect just when
    // writeRow stores them.
    for (Json row : backend().rows(QStringLiteral("shared_group_invites")))
        if (jsonString(row["invite_code"]) == code) {
            row["created_at"] = toStd(test::PhoneSimulator::utcText(madeAt));
            // Both times move together, which keeps the span of 168 hours: made 169 hours ago, the
            // invite ran out one hour ago.
            row["expires_at"] = toStd(test::PhoneSimulator::utcText(madeAt + 168LL * 3600 * 1000));
            backend().writeRow(QStringLiteral("shared_group_invites"), row);
        }
    const auto expired = await(repository->acceptInvite(code));
    EXPECT_TRUE(expired.message().startsWith("Failed to accept shared ledger invite: ")) << expired.message().toStdString();
    EXPECT_TRUE(expired.message().contains("invite_not_active")) << expired.message().toStdString();
    // A refused invite must leave no trace in the mirror, not even an ended membership.
    EXPECT_EQ(membership(otherGroup, myId), "<none>");
}

TEST_F(SharedLedgerRepositoryTest, AFullGroupRefusesTheEleventhMember) {
    auto owner = phone(QStringLiteral("owner@example.com"));
    const QString group = await(owner->createSharedGroup(QStringLiteral("Big")));
    // Starts at 1 because the owner already holds one place. With a limit of ten the loop adds
    // nine members, and my attempt below is the eleventh. Taking the limit from the backend's
    // constant keeps the group exactly full if that number changes.
    for (int i = 1; i < devbackend::SharedLedgerGroups::kMaxActiveMembers; ++i) {
        auto member = phone(QStringLiteral("m%1@example.com").arg(i));
        // Each member gets a fresh invite, so the test does not depend on whether one code can be
        // used twice.
        await(member->acceptSharedInvite(await(owner->createSharedInvite(group))));
    }
    // This invite is fresh as well, so the size of the group is the reason for the refusal.
    const auto joined = await(repository->acceptInvite(await(owner->createSharedInvite(group))));
    EXPECT_TRUE(joined.message().contains("group_full")) << joined.message().toStdString();
    EXPECT_EQ(membership(group, myId), "<none>");
}

TEST_F(SharedLedgerRepositoryTest, ClaimingAGroupWithoutAnOwnerChangesOnlyMyMembership) {
    auto owner = phone(QStringLiteral("owner@example.com"));
    const QString group = joinedGroupOf(*owner, QStringLiteral("Orphan"));
    // The backend lost the owner: no owner id and the former owner's row ended.
    for (Json row : backend().rows(QStringLiteral("shared_groups")))
        if (jsonString(row["id"]) == group) {
            row["owner_user_id"] = "";
            backend().writeRow(QStringLiteral("shared_groups"), row);
        }
    // Matching by user is enough here because this owner belongs to one group.
    for (Json row : backend().rows(QStringLiteral("shared_group_members")))
        if (jsonString(row["user_id"]) == owner->userId()) {
            row["status"] = "left";
            backend().writeRow(QStringLiteral("shared_group_members"), row);
        }
    // The rows above were written straight into the tables, past the group procedures. Roles held
    // from earlier calls have to be dropped, or the claim could be judged by the old ones.
    devbackend::SharedLedgerGroups::of(backend()).forgetRoles();
    // Joining put just my own membership into the mirror, so the former owner's ended row is added
    // by hand. It lets the test see whether the claim touches a membership other than mine.
    db().execute(QStringLiteral("INSERT INTO shared_members (group_id, user_id, role, status, created_at, updated_at) "
                                "VALUES (?, ?, 'member', 'left', '2025-01-01', '2025-01-01')"),
                 {group, owner->userId()});

    const auto claimed = await(repository->claimOwnership(group));
    ASSERT_TRUE(claimed.isSuccess()) << claimed.message().toStdString();
    EXPECT_EQ(lastPath(), "/rest/v1/rpc/claim_shared_ledger_ownership_v1");
    EXPECT_EQ(membership(group, myId), "owner/active");
    // Unchanged from the inserted row: the claim gives me the role and does not rewrite the other
    // member.
    EXPECT_EQ(membership(group, owner->userId()), "member/left");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT owner_user_id FROM shared_groups WHERE id = ?"), {group}), myId);
}

// Listing groups also brings the mirror up to date, so the test watches both the returned list and
// the local rows. It covers a normal read, a lost connection, ids that are refused, and a removal
// made by someone else.
TEST_F(SharedLedgerRepositoryTest, ActiveGroupsComeFromTheBackendForTheSignedInUserOnly) {
    auto owner = phone(QStringLiteral("owner@example.com"));
    const QString group = joinedGroupOf(*owner, QStringLiteral("Club"));
    db().execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, "
                                "date, cloud_id) VALUES (?, 'food', 'u', 'Mart', 1000, 0, 'e1')"),
                 {group});
    const auto listed = await(repository->getActiveGroups(myId));
    ASSERT_TRUE(listed.isSuccess()) << listed.message().toStdString();
    ASSERT_EQ(listed.value().size(), 1);
    EXPECT_EQ(listed.value()[0].name, "Club");
    EXPECT_EQ(lastPath(), "/rest/v1/shared_groups");

    // Unreachable: a failure, and the mirror as it was.
    const int fault = backend().faults().inject({devbackend::FaultKind::dropConnection, {}, QStringLiteral("/rest/v1/shared_groups")});
    const auto offline = await(repository->getActiveGroups(myId));
    EXPECT_TRUE(offline.message().startsWith("Failed to load shared ledger groups: ")) << offline.message().toStdString();
    // A failed read must not be taken for an empty list, which would end my membership here.
    EXPECT_EQ(membership(group, myId), "member/active");
    backend().faults().remove(fault);

    // Another id than the signed-in user's, or none: refused before any request, mirror untouched.
    for (const QString& id : {QString(), QStringLiteral("  "), owner->userId()}) {
        backend().requestLog().clear();
        const auto refused = await(repository->getActiveGroups(id));
        EXPECT_TRUE(refused.message().startsWith("Failed to load shared ledger groups: ")) << id.toStdString();
        EXPECT_EQ(requests(), 0) << id.toStdString();
    }
    // Asking for the owner's groups has left no membership of the owner in my mirror.
    EXPECT_EQ(membership(group, owner->userId()), "<none>");
    EXPECT_EQ(membership(group, myId), "member/active");

    // Removed on the backend: the membership ends, the group's rows are hidden, the list is empty.
    await(owner->removeSharedMember(group, myId));
    const auto empty = await(repository->getActiveGroups(myId));
    ASSERT_TRUE(empty.isSuccess()) << empty.message().toStdString();
    // An empty list is a success here, in contrast to the lost connection above, and it is what
    // ends the local membership.
    EXPECT_TRUE(empty.value().isEmpty());
    EXPECT_EQ(membership(group, myId), "member/removed");
    // The expense row stays in the table and gets a deletion time, so it is hidden and not erased.
    EXPECT_FALSE(db().queryValue(QStringLiteral("SELECT deleted_at FROM shared_expenses WHERE cloud_id = 'e1'")).isNull());
}

TEST_F(SharedLedgerRepositoryTest, ACreationAnswerWithoutANameKeepsTheTrimmedInput) {
    // The real procedure, its answer without the name.
    devbackend::SharedLedgerGroups& groups = devbackend::SharedLedgerGroups::of(backend());
    // Registered under the name that createGroup calls, so the repository reaches this version. It
    // still runs the real creation first, which means the group exists on the backend and just the
    // answer is altered.
    backend().registerProcedure({QStringLiteral("create_shared_ledger_group_v2"), [&groups](const devbackend::ProcedureCall& call) {
                                     Json answer = groups.createGroup(call);
                                     if (answer.is_object()) answer.erase("group_name");
                                     // The answer may be one object or a list of rows, and the
                                     // name is taken out of either form.
                                     if (answer.is_array())
                                         for (Json& row : answer) row.erase("group_name");
                                     return answer;
                                 }});
    const auto created = await(repository->createGroup(QStringLiteral("  Home  ")));
    ASSERT_TRUE(created.isSuccess()) << created.message().toStdString();
    // With no name in the answer, the repository uses its own trimmed input, and the same text
    // goes into the mirror.
    EXPECT_EQ(created.value().name, "Home");
    EXPECT_EQ(mirrorText(QStringLiteral("SELECT name FROM shared_groups WHERE id = ?"), {created.value().id}), "Home");
}

// An array gives one row for each element, a single object gives one row, and null or a bare
// number gives none.
TEST(SharedLedgerRpcRowsTest, AnswersBecomeRows) {
    EXPECT_EQ(SharedLedgerRepository::rpcRows(Json::array({Json{{"a", 1}}, Json{{"b", 2}}})).size(), 2u);
    EXPECT_EQ(SharedLedgerRepository::rpcRows(Json{{"a", 1}}).size(), 1u);
    EXPECT_TRUE(SharedLedgerRepository::rpcRows(Json()).empty());
    EXPECT_TRUE(SharedLedgerRepository::rpcRows(Json(5)).empty());
    // One element that is not an object spoils the whole answer; it is not skipped while the good
    // row is kept.
    EXPECT_ANY_THROW(SharedLedgerRepository::rpcRows(Json::array({Json{{"a", 1}}, Json(3)})));
    try {
        // No rows is a valid result for rpcRows, but a caller that needs the first row gets an
        // exception with a fixed text instead of an empty row.
        SharedLedgerRepository::firstRpcRow(Json::array());
        ADD_FAILURE();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Empty shared ledger group response");
    }
}

}  // namespace
}  // namespace quillet
